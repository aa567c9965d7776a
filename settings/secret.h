#pragma once
// Protected form of the passwords kept in the settings store. A password is
// sealed with a secret box (libsodium) under a random key that only the user
// can read (registry.key, mode 0600, beside the store), so the store file
// never holds it in clear. Stores written before protection existed hold
// plain values; those are still accepted.
//
// Stored form: kSecretMarker followed by Base64 of nonce + sealed bytes.

#include <optional>
#include <string>

inline constexpr const char* kSecretMarker = "halvo-secret:1:";

// Path of the user's key file.
std::string SecretKeyPath();

// True when stored carries the marker of a protected value.
bool IsProtectedSecret(const std::string& stored);

// The stored form of plain. An empty password stays empty (nothing to hide).
// Creates the key file on first use; nullopt when no key can be had, so the
// caller never falls back to storing the password in clear.
std::optional<std::string> ProtectSecret(const std::string& plain);

// The password behind stored: a value without the marker is taken as plain;
// a protected value is opened with the user's key. nullopt when it cannot be
// opened (no key, another key, damaged text).
std::optional<std::string> UnprotectSecret(const std::string& stored);
