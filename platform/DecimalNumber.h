// Numbers as users type them and as the show's text files hold them: decimal notation only.
#pragma once

#include <string>

namespace tavoFramework {
namespace platform {

// Reads `text` as a number in decimal notation only: an optional sign, digits and at most one
// point ("12", "-0.5", "3."). Hex, exponents, "inf", "nan" and blanks are refused (strtod alone
// would take them). Every number a user types or writes into a show's files is read this way.
bool parseDecimalNumber(const std::string& text, double& value);

}  // namespace platform
}  // namespace tavoFramework
