// Registers the text library's resources (category table, icons);
// a static library's resources are not registered on their own.
#pragma once

void textInitResources();
