/*
 * Free-function forms of the failure union's text and presentation; both forward to the union,
 * which answers for the variant it holds.
 */
#include "singbox/model/ConnectionFailure.h"

namespace velqor {

QString connectionFailureToString(const ConnectionFailure& failure) {
    return failure.toString();
}

PresentedError presentConnectionFailure(const Translations& translations,
                                        const ConnectionFailure& failure) {
    return failure.present(translations);
}

}  // namespace velqor
