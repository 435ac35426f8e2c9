#pragma once
// A register file: a record file set of one record type R (whose first four
// bytes are its DataStatus, 0 for a record in use) with one key path of 30
// characters without duplicates, the key built from the record by keyOf. The
// giro registers and the label register keep their forms and texts in such
// files, and their register windows walk them in key order.
//
// Every key in the index names exactly one live record, and no stored record
// is left without its key: Store refuses a key that another record holds.
// Operations leave their outcome in IsamSuccess (storage/isam.h).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/shared_types.h"
#include "club/club_data.h"
#include "storage/isam.h"
#include "storage/isam_status.h"

// The engine's number for a key that is already in the index.
constexpr int RegisterKeyTaken = 10230;

template <typename R>
class RegisterFile {
public:
    using KeyOf = std::string (*)(const R&);
    explicit RegisterFile(KeyOf keyOf) : keyOf_(keyOf) {}

    // Opens the set `name` (a path without extension); when its record file
    // does not exist yet, creates the set and opens it. True when it is open.
    // A set that exists but does not open (held by another process, damaged,
    // its index missing) is left as it is: creating would delete its records.
    bool OpenOrCreate(const std::string& name) {
        Close();
        FileBlockPtr fb = nullptr;
        OpenFileBlock(fb, name, static_cast<int>(sizeof(R)));
        if (!IsamSuccess && !RecordFileOfSetPresent(name)) {
            KeyPathSpecs specs{};
            specs.forPath(1) = {static_cast<std::uint8_t>(MaxKeyLen), 0};
            CreateFileBlock(name, static_cast<int>(sizeof(R)), 1, specs);
            if (IsamSuccess) OpenFileBlock(fb, name, static_cast<int>(sizeof(R)));
        }
        fb_ = IsamSuccess ? fb : nullptr;
        pos_ = {};
        return fb_ != nullptr;
    }

    void Close() {
        if (fb_) CloseFileBlock(fb_);
        fb_ = nullptr;
    }

    bool IsOpen() const { return fb_ != nullptr; }
    FileBlockPtr Block() const { return fb_; }

    // Records in use (0 when not open).
    std::int32_t Used() const { return fb_ ? UsedRecs(fb_) : 0; }

    // The key of a record as it is stored.
    std::string KeyOfRecord(const R& r) const {
        std::string k = keyOf_(r);
        if (k.size() > MaxKeyLen) k.resize(MaxKeyLen);
        return k;
    }

    // The record that holds key in the index, 0 when none.
    std::int32_t Holder(std::string_view key) {
        if (!fb_) return 0;
        std::int32_t ref = 0;
        FindKey(fb_, 1, ref, key);
        const bool found = IsamSuccess;
        ClearIsamStatus();
        return found ? ref : 0;
    }

    // The navigation step of a register: FindRtn, NextRtn, SearchRtn and
    // ClearRtn move on the key path; the other verbs keep rec. exists: rec is a
    // live record, read into out; fileEnd is its negation.
    void Select(FixtRtnTypes mode, std::string_view key, std::int32_t& rec, bool& exists, bool& fileEnd, R& out) {
        exists = false;
        fileEnd = true;
        if (!fb_) {
            IsamSetError(IsamErrNotOpen);
            return;
        }
        StepToRecord(fb_, pos_, mode, key, rec, exists, fileEnd);
        if (exists) {
            auto read = std::make_unique<R>();
            GetRec(fb_, rec, read.get());
            exists = IsamSuccess && read->DataStatus == 0;
            if (exists) out = *read;
        }
        fileEnd = !exists;
    }

    // Stores r: as a new record (add, rec gets its number) or over record rec,
    // whose key the register took out before the edit (Delete without
    // removing). A key that another record holds is refused with
    // RegisterKeyTaken and nothing is stored; a changed record then gets its
    // stored key back. Returns IsamSuccess.
    bool Store(bool add, std::int32_t& rec, R& r) {
        if (!fb_) {
            IsamSetError(IsamErrNotOpen);
            return false;
        }
        const std::string key = KeyOfRecord(r);
        if (!add && !SlotIsLive<R>(fb_, rec)) {
            if (IsamSuccess) IsamSetError(IsamErrPutRecRef);
            return false;
        }
        const std::int32_t holder = Holder(key);
        if (holder != 0 && (add || holder != rec)) {
            if (!add) PutBackStoredKey(rec);
            IsamSetError(RegisterKeyTaken);
            return false;
        }
        if (add) {
            r.DataStatus = 0;
            std::int32_t added = 0;
            AddRec(fb_, added, &r);
            if (!IsamSuccess) return false;
            rec = added;
        } else {
            PutRec(fb_, rec, &r);
            if (!IsamSuccess) {
                PutBackStoredKey(rec);
                return false;
            }
        }
        if (holder == rec) return true;  // its key is in the index already
        AddKey(fb_, 1, rec, key);
        if (IsamSuccess) return true;
        // A record without its key could never be reached again.
        const IsamStatusSnapshot failed = IsamStatusSnapshot::Take();
        if (add) DeleteRec(fb_, rec);
        failed.Restore();
        return false;
    }

    // Rewrites live record rec from r (its key is not touched).
    void Put(std::int32_t rec, const R& r) {
        if (!fb_) {
            IsamSetError(IsamErrNotOpen);
            return;
        }
        if (r.DataStatus == 0 && SlotIsLive<R>(fb_, rec)) PutRec(fb_, rec, &r);
        else if (IsamSuccess) IsamSetError(IsamErrPutRecRef);
    }

    // Takes the key of record rec (found by key with FindRtn) out of the
    // index, and with removeRecord the record too; the record as stored goes
    // to out. False (IsamSuccess false) when there is no such live record.
    bool Delete(FixtRtnTypes mode, std::string_view key, std::int32_t rec, bool removeRecord, R& out) {
        if (!fb_) {
            IsamSetError(IsamErrNotOpen);
            return false;
        }
        const std::unique_ptr<R> read = ReadRecordToDelete<R>(fb_, mode, key, rec);
        if (!read) return false;
        out = *read;
        DeleteKey(fb_, 1, rec, KeyOfRecord(*read));
        if (!IsamSuccess) return false;
        if (removeRecord) DeleteRec(fb_, rec);
        return IsamSuccess;
    }

private:
    // A changed record whose store failed gets the key of what it holds.
    void PutBackStoredKey(std::int32_t rec) {
        const IsamStatusSnapshot failed = IsamStatusSnapshot::Take();
        auto stored = std::make_unique<R>();
        GetRec(fb_, rec, stored.get());
        if (IsamSuccess && stored->DataStatus == 0) {
            const std::string k = KeyOfRecord(*stored);
            if (Holder(k) == 0) AddKey(fb_, 1, rec, k);
        }
        failed.Restore();
    }

    KeyOf keyOf_;
    FileBlockPtr fb_ = nullptr;
    KeyPathPosition pos_;
};
