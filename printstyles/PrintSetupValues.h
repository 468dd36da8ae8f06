#pragma once
// The value tables of the print setups: each stored value with its name, member, room and
// default, so that construction, loading, saving and copying walk one list per class.
// Used only by the print-setup sources.
#include <span>
#include <string>

#include "foundation/settings/KvoSettings.h"

namespace printsetup {

enum class EKind { Number, YesNo, Text };

template <class T>
struct SValue {
    const char* name;
    EKind kind;
    int T::*number;
    bool T::*yesNo;
    std::string T::*text;
    int room;           // texts: bytes including the terminating zero
    int defaultNumber;  // numbers and yes/no values
    const char* defaultText;
    bool copied;  // whether assignment between setups carries the value
};

template <class T>
constexpr SValue<T> Number(const char* name, int T::*member, int defaultValue, bool copied = true) {
    return {name, EKind::Number, member, nullptr, nullptr, 0, defaultValue, nullptr, copied};
}

template <class T>
constexpr SValue<T> YesNo(const char* name, bool T::*member, bool defaultValue, bool copied = true) {
    return {name, EKind::YesNo, nullptr, member, nullptr, 0, defaultValue ? 1 : 0, nullptr, copied};
}

// `characters` is the longest text the value may hold.
template <class T>
constexpr SValue<T> Text(const char* name, std::string T::*member, int characters, const char* defaultValue,
                         bool copied = true) {
    return {name, EKind::Text, nullptr, nullptr, member, characters + 1, 0, defaultValue, copied};
}

template <class T>
void ApplyDefaults(T& target, std::span<const SValue<T>> values) {
    for (const SValue<T>& value : values) {
        switch (value.kind) {
            case EKind::Number:
                target.*value.number = value.defaultNumber;
                break;
            case EKind::YesNo:
                target.*value.yesNo = value.defaultNumber != 0;
                break;
            case EKind::Text:
                target.*value.text = value.defaultText;
                break;
        }
    }
}

// Each value is read with the member's present value as its default.
template <class T>
void LoadValues(T& target, CKvoSettings& store, std::span<const SValue<T>> values) {
    for (const SValue<T>& value : values) {
        switch (value.kind) {
            case EKind::Number: {
                long number = 0;
                store.ReadLong(value.name, number, target.*value.number);
                target.*value.number = static_cast<int>(number);
                break;
            }
            case EKind::YesNo:
                store.ReadBool(value.name, target.*value.yesNo, target.*value.yesNo);
                break;
            case EKind::Text: {
                const std::string current = target.*value.text;
                store.ReadString(value.name, target.*value.text, current.c_str(), value.room);
                break;
            }
        }
    }
}

template <class T>
void SaveValues(const T& source, CKvoSettings& store, std::span<const SValue<T>> values) {
    for (const SValue<T>& value : values) {
        switch (value.kind) {
            case EKind::Number:
                store.WriteInt(value.name, source.*value.number);
                break;
            case EKind::YesNo:
                store.WriteInt(value.name, source.*value.yesNo ? 1 : 0);
                break;
            case EKind::Text:
                store.WriteString(value.name, (source.*value.text).c_str());
                break;
        }
    }
}

template <class T>
void CopyValues(T& target, const T& source, std::span<const SValue<T>> values) {
    for (const SValue<T>& value : values) {
        if (!value.copied) continue;
        switch (value.kind) {
            case EKind::Number:
                target.*value.number = source.*value.number;
                break;
            case EKind::YesNo:
                target.*value.yesNo = source.*value.yesNo;
                break;
            case EKind::Text:
                target.*value.text = source.*value.text;
                break;
        }
    }
}

}  // namespace printsetup
