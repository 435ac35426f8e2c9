#pragma once
// The mail password at rest. The desktop keyring keeps it where one answers
// (the settings file then holds only a marker); otherwise it is encrypted
// (AES-256-GCM) under a random key kept in a file of its own beside the
// settings, readable by the owner only. A value in neither form is a legacy
// plain password and is taken as it stands.
#include <string>

// The keyring seam: the program installs the desktop keyring, tests a double.
class KeyringBackend {
public:
    virtual ~KeyringBackend() = default;
    // False when no keyring answered.
    virtual bool Write(const std::string& key, const std::string& secret) = 0;
    virtual bool Read(const std::string& key, std::string& secret) = 0;
};
void SetKeyringBackend(KeyringBackend* backend);  // not owned; nullptr: no keyring
KeyringBackend* InstalledKeyringBackend();

constexpr const char* KeyringMarker = "keyring:";
constexpr const char* EncryptedMarker = "enc1:";

// The text stored for the password; keyFile is the key file used when no
// keyring answers (made when missing). Empty password: empty text. False
// with error when it could be kept neither way (nothing in the clear).
bool ProtectPassword(const std::string& password, const std::string& keyringKey, const std::string& keyFile,
                     std::string& stored, std::string& error);
// The password back from a stored text. False (password empty) when the
// keyring or the key file cannot give it back.
bool UnprotectPassword(const std::string& stored, const std::string& keyFile, std::string& password,
                       std::string& error);
