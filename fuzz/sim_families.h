// The reader description the virtual reader's fuzz targets start from: one card of each family.
#pragma once

#include <fstream>

#include <nlohmann/json.hpp>

inline const nlohmann::json &AllFamilies() {
    static const nlohmann::json config = [] {
        std::ifstream in(QXSIM_SOURCE_DIR "/examples/all-families.json");
        return nlohmann::json::parse(in);
    }();
    return config;
}
