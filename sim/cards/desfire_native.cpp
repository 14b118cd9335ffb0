#include "desfire_ev1.h"

namespace qxsim {

std::optional<CardAnswer> DesfireCard::Exchange(const Bytes &, bool) { return std::nullopt; }

}  // namespace qxsim
