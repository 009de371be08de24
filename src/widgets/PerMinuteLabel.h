// The small grey label beside a feed field that repeats its per-second speed
// per minute, as people who set up machines by the minute read it.
#pragma once

class QLabel;
class QLineEdit;

// A new, disabled label without a parent that follows the edit's text: "(90.0
// in/min)" while the text reads as a number, empty otherwise; empty for ever
// with a null edit.
QLabel* makePerMinuteLabel(QLineEdit* edit, bool metric);
