// Decimal numbers of command lines and text files.
#include "platform/DecimalNumber.h"

#include <cmath>
#include <cstdlib>

namespace tavoFramework {
namespace platform {

bool parseDecimalNumber(const std::string& text, double& value)
{
    const std::size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const std::string digits = text.substr(sign);
    const std::size_t point = digits.find('.');
    if (digits.find_first_not_of("0123456789.") != std::string::npos || digits.find_first_of("0123456789") == std::string::npos ||
        (point != std::string::npos && digits.find('.', point + 1) != std::string::npos))
        return false;
    value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value);
}

}  // namespace platform
}  // namespace tavoFramework
