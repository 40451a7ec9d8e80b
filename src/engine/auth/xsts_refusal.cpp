/*
 * Looks up a numeric XSTS error code and gives back an English log message together with the
 * translation key for the player.
 */
#include "engine/auth/xsts_refusal.h"

namespace quelt::auth {

// The parameter is 64 bits wide because these codes exceed 2147483647, the largest signed 32-bit
// value.
std::optional<XstsRefusal> xsts_refusal(std::int64_t xerr) {
    switch (xerr) {
    case 2148916227:
    case 2148916228:
        // Two codes share this answer, so the number goes into the message to keep them apart in
        // the log.
        return XstsRefusal{"The account or device is banned from Xbox Live (XErr " + std::to_string(xerr) + ")",
                           "microsoft_auth_xerr_banned"};
    case 2148916229:
        return XstsRefusal{"Xbox Live access of the account is restricted by its parents (XErr 2148916229)",
                           "microsoft_auth_xerr_child"};
    case 2148916233:
        return XstsRefusal{"The Microsoft account has no Xbox profile yet (XErr 2148916233)", "microsoft_auth_xerr_no_xbox"};
    case 2148916234:
        return XstsRefusal{"The Xbox terms of use were not accepted for the account (XErr 2148916234)",
                           "microsoft_auth_xerr_terms"};
    case 2148916235:
        return XstsRefusal{"Xbox Live is not available in the country of the account (XErr 2148916235)",
                           "microsoft_auth_xerr_region"};
    case 2148916236:
    case 2148916237:
        return XstsRefusal{"The account needs age verification (XErr " + std::to_string(xerr) + ")", "microsoft_auth_xerr_age"};
    case 2148916238:
        // Uses the same translation key as 2148916229; only the log message tells the two cases
        // apart.
        return XstsRefusal{"The account belongs to a child and must be added to a Microsoft family by an adult (XErr 2148916238)",
                           "microsoft_auth_xerr_child"};
    default:
        // A code without an entry gives no value, so the caller has to supply its own message.
        return std::nullopt;
    }
}

}  // namespace quelt::auth
