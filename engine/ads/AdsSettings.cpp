/*
 * Maps ad outcomes to lower-case names and back; the parser compares against the names the first
 * function returns, so each spelling exists once.
 */
#include "engine/ads/AdsSettings.h"

namespace engine {

const char* AdOutcomeName(AdOutcome outcome) {
    switch (outcome) {
        case AdOutcome::Finish:
            return "finish";
        case AdOutcome::Skip:
            return "skip";
        case AdOutcome::Fail:
            return "fail";
        case AdOutcome::Interactive:
            return "interactive";
    }
    return "interactive";
}

bool ParseAdOutcome(const std::string& name, AdOutcome& outcome) {
    // A new outcome must be listed here to be parsed; without a match `outcome` stays unchanged.
    for (AdOutcome o : {AdOutcome::Finish, AdOutcome::Skip, AdOutcome::Fail, AdOutcome::Interactive}) {
        if (name == AdOutcomeName(o)) {
            outcome = o;
            return true;
        }
    }
    return false;
}

}  // namespace engine
