// The maker's support site: one address for its help pages and its crash
// upload, kept in one setting (the run profile points it at the local
// stand-in of the web services).
#pragma once

// The site root, without a path.
inline constexpr char SupportSiteKey[] = "support/baseUrl";
inline constexpr char SupportSiteDefault[] = "https://support.hobbelstane.com";
