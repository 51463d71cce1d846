/*
 * Keeps secrets in the desktop keyring through libsecret's blocking calls. The factory at the end
 * hands out a store only after a session bus, the service and a trial lookup have all answered.
 * The store's operations then share one schema and pass their GError through one helper, which
 * logs and frees it.
 */
#include <cstdlib>
#include <cstring>

#include <libsecret/secret.h>

#include "engine/core/Log.h"
#include "engine/storage/SecretStore.h"

namespace engine {

namespace {

// Static storage keeps the returned pointer valid for the whole run. The null name ends the
// attribute list; "key" is the one attribute that store, lookup and clear match on, so the
// spelling must agree in each call.
const SecretSchema* schema() {
    static const SecretSchema value = {
        "org.orvella.Secret",
        SECRET_SCHEMA_NONE,
        {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &value;
}

class SecretServiceStore final : public SecretStore {
public:
    bool Store(std::string_view key, std::string_view value) override {
        // The C API needs null-terminated text, which a string_view does not promise, hence the
        // copies.
        std::string k(key);
        std::string v(value);
        GError* error = nullptr;
        std::string label = "Orvella " + k;
        gboolean ok =
            secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                       v.c_str(), nullptr, &error, "key", k.c_str(), nullptr);
        return report(ok, error, "store");
    }

    std::optional<std::string> Load(std::string_view key) override {
        std::string k(key);
        GError* error = nullptr;
        gchar* value =
            secret_password_lookup_sync(schema(), nullptr, &error, "key", k.c_str(), nullptr);
        // A null value without an error means that nothing is stored under this key, so it gives
        // nullopt without a warning.
        if (!report(true, error, "look up") || value == nullptr) {
            return std::nullopt;
        }
        // Copied first because libsecret owns the buffer's allocation and it must go back through
        // secret_password_free.
        std::string out(value);
        secret_password_free(value);
        return out;
    }

    bool Erase(std::string_view key) override {
        std::string k(key);
        GError* error = nullptr;
        // The call's own result is ignored: it is also false when no entry matched, so erasing an
        // absent key counts as success and only a GError fails.
        secret_password_clear_sync(schema(), nullptr, &error, "key", k.c_str(), nullptr);
        return report(true, error, "erase");
    }

    const char* BackendName() const override { return "secret-service"; }

private:
    // Takes over the error and frees it, so callers must not touch it afterwards. An error wins
    // over ok.
    static bool report(gboolean ok, GError* error, const char* what) {
        if (error != nullptr) {
            Log::Warn("SECRETS: Secret Service could not {} a secret: {}", what, error->message);
            g_error_free(error);
            return false;
        }
        return ok != 0;
    }
};

}  // namespace

std::unique_ptr<SecretStore> MakeSecretServiceStore() {
    // Without a session bus GLib would try to launch one; a headless device has no keyring.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus == nullptr || *bus == '\0') {
        return nullptr;
    }
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (service == nullptr) {
        if (error != nullptr) {
            g_error_free(error);
        }
        return nullptr;
    }
    // The bus may answer without any keyring daemon behind it: a harmless lookup proves it.
    gchar* probe =
        secret_password_lookup_sync(schema(), nullptr, &error, "key", "__probe__", nullptr);
    secret_password_free(probe);
    g_object_unref(service);
    // Only an error rules the service out; finding no entry for the probe key is the normal
    // answer.
    if (error != nullptr) {
        g_error_free(error);
        return nullptr;
    }
    return std::make_unique<SecretServiceStore>();
}

}  // namespace engine
