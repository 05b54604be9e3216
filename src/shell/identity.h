// Who the program is: the identification line on row 1 of the menu and of every worksheet, and the
// version line that key V shows (and --version prints).
#pragma once

constexpr const char* sign_off = "(c) KESTREL";
constexpr const char* identification_line =
    "TELVANIX  ++ Section 73.51  Determining AM operating power ++  (c) KESTREL";
constexpr const char* version_line =
    "TELVANIX  Rev. 1.0  edited 31 Dec 2026  ++ AM operating power ++  (c) KESTREL";
