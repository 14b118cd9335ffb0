// Whole numbers from a JSON description (a config file, a control line), checked against the range
// of the field they go into before they are converted: a fraction, 1e90, a negative value for an
// unsigned field or a text is refused with an error that names the key.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace qxsim {

// The value v of `key` as a whole number in lo-hi; throws std::invalid_argument
// "KEY: LO-HI expected" otherwise.
long long JsonWhole(const nlohmann::json &v, const std::string &key, long long lo, long long hi);

// j[key] converted to T within lo-hi, or `def` when j has no such key.
template <class T>
T JsonWhole(const nlohmann::json &j, const char *key, T def, long long lo, long long hi) {
    if (!j.is_object() || !j.contains(key))
        return def;
    return static_cast<T>(JsonWhole(j[key], key, lo, hi));
}

}  // namespace qxsim
