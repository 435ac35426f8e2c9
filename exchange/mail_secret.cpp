/*
 * Turns the mail password into a text fit for the settings file and back again. ProtectPassword
 * offers the password to the installed keyring backend first and falls back to AES-256-GCM under a
 * key file that is created on demand. The prefix of the stored text records which way was taken,
 * and UnprotectPassword chooses its path by that prefix alone. Both directions must therefore
 * agree on the markers and on the byte layout IV, ciphertext, tag.
 */
#include "exchange/mail_secret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "exchange/mail_mime.h"

namespace {

// Shared by both directions and not owned: an installed backend must stay alive for as long as
// passwords may be protected or read.
KeyringBackend* g_keyring = nullptr;

constexpr int KeyLen = 32, IvLen = 12, TagLen = 16;

// Collects six bits per character and emits a byte whenever eight are there. "TWE=" gives 19, 22
// and 4: after two characters 12 bits are held, 77 ("M") goes out and 4 bits stay; the third makes
// 10, and 97 ("a") goes out. Decoding ends at the first "=", and a character outside the alphabet
// fails the whole text.
bool Base64Decode(const std::string& in, std::string& out) {
    out.clear();
    unsigned v = 0;
    int bits = 0;
    for (char ch : in) {
        int d;
        if (ch >= 'A' && ch <= 'Z') d = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') d = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') d = ch - '0' + 52;
        else if (ch == '+') d = 62;
        else if (ch == '/') d = 63;
        else if (ch == '=') break;
        else return false;
        v = (v << 6) | static_cast<unsigned>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((v >> bits) & 0xFF);
        }
    }
    return true;
}

// A file shorter than KeyLen counts as no key; of a longer one only the first 32 bytes are used.
bool ReadKey(const std::string& file, unsigned char key[KeyLen]) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t n = ::read(fd, key, KeyLen);
    ::close(fd);
    return n == KeyLen;
}

// The key, made on first use: a new file for the owner only.
bool KeyFor(const std::string& file, unsigned char key[KeyLen], std::string& error) {
    if (ReadKey(file, key)) return true;
    unsigned char fresh[KeyLen];
    if (RAND_bytes(fresh, KeyLen) != 1) {
        error = "Ingen slumpkälla för lösenordsnyckeln";
        return false;
    }
    // O_EXCL keeps an existing key file from being replaced, since a new key would make every
    // password encrypted under the old one unreadable.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // The key has to reach the disk before a password encrypted under it is handed out for
        // storing.
        const bool ok = ::write(fd, fresh, KeyLen) == KeyLen && ::fsync(fd) == 0;
        ::close(fd);
        // A partly written file would fail ReadKey and also block O_EXCL on the next attempt, so
        // it is removed.
        if (!ok) ::unlink(file.c_str());
    }
    // Another process may have made it at the same time: read what is there.
    if (ReadKey(file, key)) return true;
    error = "Kan inte skapa nyckelfilen " + file + ": " + std::strerror(errno);
    return false;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

} // namespace

void SetKeyringBackend(KeyringBackend* backend) { g_keyring = backend; }
KeyringBackend* InstalledKeyringBackend() { return g_keyring; }

bool ProtectPassword(const std::string& password, const std::string& keyringKey, const std::string& keyFile,
                     std::string& stored, std::string& error) {
    stored.clear();
    if (password.empty()) return true;
    // A refusal by the keyring is not an error; the code goes on to encryption. On success only
    // the entry's name is stored, not the password.
    if (g_keyring && g_keyring->Write(keyringKey, password)) {
        stored = std::string(KeyringMarker) + keyringKey;
        return true;
    }
    unsigned char key[KeyLen], iv[IvLen], tag[TagLen];
    if (!KeyFor(keyFile, key, error)) return false;
    // GCM must not see the same IV twice under one key, so each call draws a new one. The same
    // password thus gives a different text each time.
    if (RAND_bytes(iv, IvLen) != 1) {
        error = "Ingen slumpkälla för lösenordet";
        return false;
    }
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    std::string ct(password.size() + 16, '\0');
    int n = 0, fin = 0;
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, iv) == 1 &&
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(ct.data()), &n,
                          reinterpret_cast<const unsigned char*>(password.data()), static_cast<int>(password.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(ct.data()) + n, &fin) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagLen, tag) == 1;
    // Wiped before the result is tested, so that success and failure both pass here.
    OPENSSL_cleanse(key, KeyLen);
    if (!ok) {
        error = "Lösenordet kunde inte krypteras";
        return false;
    }
    ct.resize(static_cast<std::size_t>(n + fin));
    // IV and tag travel with the ciphertext, which is as long as the password. Eight characters
    // give 12 + 8 + 16 = 36 bytes, 48 in base64, 53 with the marker.
    stored = std::string(EncryptedMarker) +
             Base64Encode(std::string(reinterpret_cast<char*>(iv), IvLen) + ct +
                          std::string(reinterpret_cast<char*>(tag), TagLen));
    return true;
}

bool UnprotectPassword(const std::string& stored, const std::string& keyFile, std::string& password,
                       std::string& error) {
    password.clear();
    if (stored.starts_with(KeyringMarker)) {
        const std::string key = stored.substr(std::strlen(KeyringMarker));
        if (g_keyring && g_keyring->Read(key, password)) return true;
        // The backend may have written something before it failed; false must come with an empty
        // password.
        password.clear();
        error = "Lösenordet finns inte i nyckelringen";
        return false;
    }
    if (!stored.starts_with(EncryptedMarker)) {
        password = stored;  // a legacy file's password as typed
        return true;
    }
    std::string raw;
    unsigned char key[KeyLen];
    // The length test also keeps the subtraction in ctLen from going below zero: 28 bytes is the
    // least, with no ciphertext at all.
    if (!Base64Decode(stored.substr(std::strlen(EncryptedMarker)), raw) || raw.size() < IvLen + TagLen) {
        error = "Det sparade lösenordet är skadat";
        return false;
    }
    // ReadKey and not KeyFor: a freshly made key could not open an old text.
    if (!ReadKey(keyFile, key)) {
        error = "Nyckelfilen " + keyFile + " saknas";
        return false;
    }
    const auto* iv = reinterpret_cast<const unsigned char*>(raw.data());
    const auto* ct = iv + IvLen;
    const int ctLen = static_cast<int>(raw.size() - IvLen - TagLen);
    std::string tag = raw.substr(raw.size() - TagLen);
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    std::string out(static_cast<std::size_t>(ctLen) + 16, '\0');
    int n = 0, fin = 0;
    // The tag must be set before the final call, which compares it. Until that succeeds the
    // decrypted bytes are unverified, so they stay in out and reach password only afterwards.
    const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, iv) == 1 &&
                    EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n, ct, ctLen) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagLen, tag.data()) == 1 &&
                    EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &fin) == 1;
    OPENSSL_cleanse(key, KeyLen);
    if (!ok) {
        error = "Det sparade lösenordet kan inte läsas (fel nyckel eller skadat)";
        return false;
    }
    out.resize(static_cast<std::size_t>(n + fin));
    password = out;
    return true;
}
