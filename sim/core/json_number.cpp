/*
 * Reads a JSON number as a whole number and checks its range; 2.0 can pass, 2.5 cannot.
 */
#include "json_number.h"

#include <cmath>
#include <stdexcept>

namespace qxsim {

long long JsonWhole(const nlohmann::json &v, const std::string &key, long long lo, long long hi) {
    bool ok = false;
    long long n = 0;
    // Tested first because is_number_integer also holds for unsigned values, and reading a huge
    // one as long long would wrap.
    if (v.is_number_unsigned()) {
        auto u = v.get<unsigned long long>();
        ok = u <= static_cast<unsigned long long>(hi);
        n = ok ? static_cast<long long>(u) : 0;
    } else if (v.is_number_integer()) {
        n = v.get<long long>();
        ok = true;
    } else if (v.is_number_float()) {
        double d = v.get<double>();
        // The range is checked before the cast, since converting an out-of-range double is
        // undefined.
        ok = std::isfinite(d) && d == std::trunc(d) && d >= double(lo) && d <= double(hi);
        n = ok ? static_cast<long long>(d) : 0;
    }
    if (!ok || n < lo || n > hi)
        throw std::invalid_argument(key + ": " + std::to_string(lo) + "-" + std::to_string(hi) + " expected");
    return n;
}

}  // namespace qxsim
