/*
 * Keeps secrets in the desktop Secret Service through libsecret's synchronous calls, with one item
 * per lower-cased key and name under a fixed schema. Available checks that a service can be
 * reached. Lookup, Store and Clear each find the item by the same two lower-cased attributes, so
 * all three must fold case the same way for an item to be found again. Service errors are freed
 * and reduce to a false or empty result.
 */
#include "hosts/linux/libsecret_store.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <libsecret/secret.h>
#include <string>

namespace showsaver::linux_host {

namespace {

constexpr const char* kKeyAttribute = "key";
constexpr const char* kNameAttribute = "name";
constexpr const char* kSecretLabel = "showsaver: proxy password";

// The schema is static, so every call passes the same pointer. The attribute list ends with a
// null-named entry. With SECRET_SCHEMA_NONE the schema name is matched too, so other programs'
// items with the same attributes are not found.
const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "net.showsaver.Preferences",
        SECRET_SCHEMA_NONE,
        {
            {kKeyAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
            {kNameAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

// Same case folding as the preference store, so "Saver" and "saver" reach one item.
[[nodiscard]] std::string Lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The service's error text is dropped: it can name the item, never the secret, but nothing asks
// for it.
void Drop(GError*& error) {
    if (error != nullptr) {
        g_error_free(error);
        error = nullptr;
    }
}

} // namespace

bool LibsecretStore::Available() {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    Drop(error);
    // The service object is released at once; only whether a session could be opened matters.
    if (service == nullptr) {
        return false;
    }
    g_object_unref(service);
    return true;
}

std::optional<std::string> LibsecretStore::Lookup(std::string_view key, std::string_view name) {
    const std::string keyText = Lowered(key);
    const std::string nameText = Lowered(name);
    GError* error = nullptr;
    gchar* secret =
        secret_password_lookup_sync(Schema(), nullptr, &error, kKeyAttribute, keyText.c_str(),
                                    kNameAttribute, nameText.c_str(), nullptr);
    Drop(error);
    // A null result covers both a missing item and a failed lookup; callers cannot tell them
    // apart.
    if (secret == nullptr) {
        return std::nullopt;
    }
    std::string text(secret);
    // Wipes the service's copy before its memory goes back.
    secret_password_free(secret);
    return text;
}

bool LibsecretStore::Store(std::string_view key, std::string_view name, std::string_view secret) {
    const std::string keyText = Lowered(key);
    const std::string nameText = Lowered(name);
    // The copy gives the C call a NUL-terminated string and can be wiped afterwards.
    std::string plain(secret);
    GError* error = nullptr;
    // An item with the same attributes in the collection is updated rather than duplicated.
    const gboolean stored = secret_password_store_sync(
        Schema(), SECRET_COLLECTION_DEFAULT, kSecretLabel, plain.c_str(), nullptr, &error,
        kKeyAttribute, keyText.c_str(), kNameAttribute, nameText.c_str(), nullptr);
    Drop(error);
    // The local copy is wiped whether or not the store succeeded; explicit_bzero is not removed by
    // the optimiser.
    explicit_bzero(plain.data(), plain.size());
    return stored != FALSE;
}

bool LibsecretStore::Clear(std::string_view key, std::string_view name) {
    const std::string keyText = Lowered(key);
    const std::string nameText = Lowered(name);
    GError* error = nullptr;
    // FALSE without an error means there was nothing to forget.
    (void)secret_password_clear_sync(Schema(), nullptr, &error, kKeyAttribute, keyText.c_str(),
                                     kNameAttribute, nameText.c_str(), nullptr);
    // Only a reported error counts as failure, so clearing an absent item returns true.
    const bool failed = error != nullptr;
    Drop(error);
    return !failed;
}

} // namespace showsaver::linux_host
