// Who the program is: the identification line on row 1 of the menu and of every worksheet, and the
// version line that key V shows (and --version prints).
#pragma once

// The version is the build's (the project's VERSION in CMakeLists.txt), so it is written in one place.
#ifndef TELVANIX_VERSION
#error "TELVANIX_VERSION comes from the build"
#endif

constexpr const char* sign_off = "(c) KESTREL";
constexpr const char* identification_line =
    "TELVANIX  ++ Section 73.51  Determining AM operating power ++  (c) KESTREL";
constexpr const char* version_line =
    "TELVANIX  Rev. " TELVANIX_VERSION "  edited 31 Dec 2026  ++ AM operating power ++  (c) KESTREL";
