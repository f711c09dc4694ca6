// The sample installation's order text table QOBORDER.DAT.
#pragma once

#include <string>

// The whole file: the vendor's address and the short and long texts of the
// order choices, CR LF line ends.
std::string order_text();
