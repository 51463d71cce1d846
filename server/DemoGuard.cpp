/*
 * Decides whether a configuration may serve, by comparing its signing values with
 * default-constructed settings and by reading the organisation from its TLS certificate's subject.
 * DemoUseRefusal looks at the demo flag first, then signing, then the certificate, and stops at
 * the first reason it finds. Neither function keeps state.
 */
#include "server/DemoGuard.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>

namespace orvella {

bool IsDemoCertificate(const std::filesystem::path& file) {
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in) {
        return false;
    }
    std::unique_ptr<X509, void (*)(X509*)> cert(PEM_read_X509(in.get(), nullptr, nullptr, nullptr),
                                                &X509_free);
    if (!cert) {
        return false;
    }
    const X509_NAME* subject = X509_get_subject_name(cert.get());
    // A subject may hold several organisation entries: each search resumes after index i and a
    // negative result ends the loop, so a match in a later entry still counts.
    for (int i = X509_NAME_get_index_by_NID(subject, NID_organizationName, -1); i >= 0;
         i = X509_NAME_get_index_by_NID(subject, NID_organizationName, i)) {
        const ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, i));
        const std::string text(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                               static_cast<std::size_t>(ASN1_STRING_length(value)));
        if (text == DEMO_CERTIFICATE_ORGANISATION) {
            return true;
        }
    }
    return false;
}

std::string DemoUseRefusal(const ServerConfig& config) {
    if (config.demo) {
        return {};
    }
    const SigningSettings demoSigning;
    // One match is enough: a new salt with the default wAppId is still refused.
    if (config.signing.salt == demoSigning.salt || config.signing.wAppId == demoSigning.wAppId) {
        return "signing holds the demo values (wAppId or salt), which are public; set your own in "
               "the server's and the app's configuration, or mark a demonstration with "
               "\"demo\": true or --demo";
    }
    // Plain HTTP skips this check; an unreadable certificate gives false and is not refused here.
    if (!config.plainHttp && IsDemoCertificate(config.certificate)) {
        return "tls.certificate " + config.certificate.string() +
               " is the demo certificate; use one of your own, or mark a demonstration with "
               "\"demo\": true or --demo";
    }
    return {};
}

}  // namespace orvella
