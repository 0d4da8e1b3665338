/*
 * Chooses a translated title by the error's kind and pairs it with the error's own message as
 * detail. The message is passed on untranslated, and stays absent when the error has none.
 */
#include "core/http_client/HttpErrorPresenter.h"

#include "core/localization/Translations.h"

namespace velqor {

PresentedError HttpErrorPresenter::present(const Translations& translations,
                                           const HttpClientError& error) {
    const auto& texts = translations.errors().connection();
    using Kind = HttpClientError::Kind;
    switch (error.kind()) {
        case Kind::connectionTimeout:
        case Kind::sendTimeout:
        case Kind::receiveTimeout:
            // The message is left out on purpose of the result, even when the error carries one.
            return {texts.timeout(), std::nullopt};
        case Kind::badCertificate:
            return {texts.badCertificate(), error.message()};
        case Kind::badResponse:
            return {texts.badResponse(), error.message()};
        case Kind::connectionError:
            return {texts.connectionError(), error.message()};
        // The three final kinds have titles of their own, so they do not reach the unexpected text
        // below.
        case Kind::unsupportedRedirect:
            return {texts.unsupportedRedirect(), error.message()};
        case Kind::tooManyRedirects:
            return {texts.tooManyRedirects(), error.message()};
        case Kind::bodyTooLarge:
            return {texts.bodyTooLarge(), error.message()};
        case Kind::cancel:
        case Kind::unknown:
            break;
    }
    return {texts.unexpected(), error.message()};
}

}  // namespace velqor
