// The audiovisual order firm: audiovisual orders and quote requests go to
// it, not to the book vendor. The list manager's notice before an
// audiovisual list is prepared and the audiovisual print program's
// letterheads and notice show these texts.
#pragma once

inline constexpr char AV_FIRM_NAME[] = "Ostwickmoore Media Service Corp.";
inline constexpr char AV_FIRM_NAME_UPPER[] = "OSTWICKMOORE MEDIA SERVICES";
inline constexpr char AV_FIRM_STREET[] = "2750 Quarry Ridge Road";
inline constexpr char AV_FIRM_CITY[] = "Fenwick Falls, WI 53590";
inline constexpr const char* AV_FIRM_PHONE[2] = {"(800) 555-0142", "(608) 555-0187"};
inline constexpr const char* AV_FIRM_FAX[2] = {"(800) 555-0143", "(608) 555-0188"};
