#pragma once
// The desktop keyring for the mail password, through QtKeychain (never its
// plain-text fallback). Each request waits a bounded time for the keyring.
#include "exchange/mail_secret.h"

class QtKeychainBackend : public KeyringBackend {
public:
    bool Write(const std::string& key, const std::string& secret) override;
    bool Read(const std::string& key, std::string& secret) override;
    int timeoutMs = 5000;
};

// Installs the desktop keyring unless another backend is already in place.
void InstallMailKeyring();
