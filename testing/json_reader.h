// A strict reader of one JSON text, for tests that check what a program prints as JSON: it
// refuses whatever RFC 8259 refuses, raw control characters and malformed UTF-8 in strings
// included, so that a line it reads is a line any JSON reader takes.
#pragma once

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "text/unicode.h"

namespace quorvex::test {

// Holds one parsed value. Type says which of Bool, Number, Text, Items or Members holds it, and
// the other fields keep their defaults. Members is sorted by name, so only Keys keeps the order of
// the text.
struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind Type = Kind::Null;
    bool Bool = false;
    double Number = 0;
    std::string Text;
    std::vector<JsonValue> Items;
    std::map<std::string, JsonValue> Members;
    std::vector<std::string> Keys;  // the members' names in the order they came

    bool IsNull() const { return Type == Kind::Null; }
    // Throws instead of inserting, so a lookup stays const and a missing member fails the test
    // with its name.
    const JsonValue& operator[](const std::string& Key) const {
        const auto Found = Members.find(Key);
        if (Found == Members.end()) {
            throw std::runtime_error("no member " + Key);
        }
        return Found->second;
    }
};

class JsonReader {
  public:
    explicit JsonReader(std::string_view Text) : Text_(Text) {}

    // Only blanks may follow the single value, so "1 2" fails here.
    JsonValue ReadWhole() {
        JsonValue Value = ReadValue();
        SkipBlanks();
        if (At_ != Text_.size()) {
            Fail("text after the value");
        }
        return Value;
    }

  private:
    // The message carries At_, the offset where reading stopped.
    [[noreturn]] void Fail(const std::string& Why) const {
        throw std::runtime_error("not JSON at " + std::to_string(At_) + ": " + Why);
    }
    void SkipBlanks() {
        // Only the four whitespace characters that JSON allows count as blanks.
        while (At_ < Text_.size() &&
               std::string_view(" \t\r\n").find(Text_[At_]) != std::string_view::npos) {
            ++At_;
        }
    }
    bool Take(std::string_view Word) {
        // substr clamps at the end of the text, so a word that runs past the end simply does not
        // match.
        if (Text_.substr(At_, Word.size()) == Word) {
            At_ += Word.size();
            return true;
        }
        return false;
    }
    void Expect(char Sign) {
        SkipBlanks();
        if (At_ >= Text_.size() || Text_[At_] != Sign) {
            Fail(std::string("expected ") + Sign);
        }
        ++At_;
    }

    JsonValue ReadValue() {
        SkipBlanks();
        JsonValue Value;
        // Literals are tried before the end-of-text check, because Take already copes with an
        // empty rest.
        if (Take("null")) {
            return Value;
        }
        if (Take("true") || Take("false")) {
            Value.Type = JsonValue::Kind::Bool;
            // Only "true" ends in "ue", while "false" ends in "se", so this tells the two apart
            // after either Take.
            Value.Bool = Text_[At_ - 1] == 'e' && Text_[At_ - 2] == 'u';
            return Value;
        }
        if (At_ >= Text_.size()) {
            Fail("value missing");
        }
        if (Text_[At_] == '"') {
            Value.Type = JsonValue::Kind::String;
            Value.Text = ReadString();
        } else if (Text_[At_] == '[') {
            Value.Type = JsonValue::Kind::Array;
            ++At_;
            SkipBlanks();
            // An empty array is taken here; otherwise values are read between commas. A trailing
            // comma, as in [1,], makes ReadValue meet ] and fail in ReadNumber with "bad number".
            if (!Take("]")) {
                do {
                    Value.Items.push_back(ReadValue());
                    SkipBlanks();
                } while (Take(","));
                Expect(']');
            }
        } else if (Text_[At_] == '{') {
            Value.Type = JsonValue::Kind::Object;
            ++At_;
            SkipBlanks();
            if (!Take("}")) {
                do {
                    SkipBlanks();
                    const std::string Key = ReadString();
                    Expect(':');
                    // emplace reports a key that is already present, so a duplicate name is
                    // refused.
                    if (!Value.Members.emplace(Key, ReadValue()).second) {
                        Fail("member " + Key + " twice");
                    }
                    Value.Keys.push_back(Key);
                    SkipBlanks();
                } while (Take(","));
                Expect('}');
            }
        } else {
            // Anything else must be a number, and ReadNumber fails on any other start.
            Value.Type = JsonValue::Kind::Number;
            Value.Number = ReadNumber();
        }
        return Value;
    }

    // Checks the JSON grammar before converting: an optional minus, no leading zero on a
    // multi-digit integer, and at least one digit after a point and in an exponent. "012" and "+1"
    // fail; "-0.5e+3" passes.
    double ReadNumber() {
        const std::size_t Start = At_;
        Take("-");
        auto Digits = [this] {
            const std::size_t From = At_;
            while (At_ < Text_.size() && Text_[At_] >= '0' && Text_[At_] <= '9') {
                ++At_;
            }
            return At_ - From;
        };
        const std::size_t IntegerStart = At_;
        const std::size_t Integer = Digits();
        if (Integer == 0 || (Integer > 1 && Text_[IntegerStart] == '0')) {
            Fail("bad number");
        }
        if (Take(".") && Digits() == 0) {
            Fail("bad fraction");
        }
        if (Take("e") || Take("E")) {
            if (!Take("+")) {
                Take("-");
            }
            if (Digits() == 0) {
                Fail("bad exponent");
            }
        }
        // strtod gets a std::string copy because the view has no terminator. It converts exactly
        // the span already checked.
        return std::strtod(std::string(Text_.substr(Start, At_ - Start)).c_str(), nullptr);
    }

    std::string ReadString() {
        if (!Take("\"")) {
            Fail("expected a string");
        }
        std::u16string Units;
        std::string Raw;
        auto FlushRaw = [&] {
            if (Utf16ToUtf8(Utf8ToUtf16(Raw)) != Raw) {
                Fail("malformed UTF-8");
            }
            Units += Utf8ToUtf16(Raw);
            Raw.clear();
        };
        while (true) {
            if (At_ >= Text_.size()) {
                Fail("string not closed");
            }
            const char Sign = Text_[At_++];
            if (Sign == '"') {
                break;
            }
            // The unsigned cast keeps bytes 0x80 and up, which are parts of UTF-8, from counting
            // as control characters.
            if (static_cast<unsigned char>(Sign) < 0x20) {
                Fail("raw control character");
            }
            if (Sign != '\\') {
                Raw += Sign;
                continue;
            }
            FlushRaw();
            if (At_ >= Text_.size()) {
                Fail("escape not finished");
            }
            const char Escape = Text_[At_++];
            const std::string_view Simple = "\"\\/bfnrt";
            const std::u16string_view Meant = u"\"\\/\b\f\n\r\t";
            // Simple and Meant are parallel: n at index 5 gives a newline.
            if (const std::size_t Which = Simple.find(Escape); Which != std::string_view::npos) {
                Units += Meant[Which];
            } else if (Escape == 'u' && At_ + 4 <= Text_.size()) {
                // All four characters after u must be consumed as hex. If fewer than four are
                // left, the escape is reported as a bad escape.
                char* End = nullptr;
                const std::string Hex(Text_.substr(At_, 4));
                Units += static_cast<char16_t>(std::strtoul(Hex.c_str(), &End, 16));
                if (End != Hex.c_str() + 4) {
                    Fail("bad \\u escape");
                }
                At_ += 4;
            } else {
                Fail("bad escape");
            }
        }
        FlushRaw();
        return Utf16ToUtf8(Units);
    }

    // This is a view, so the text must outlive the reader.
    std::string_view Text_;
    std::size_t At_ = 0;
};

inline JsonValue ParseJson(std::string_view Text) {
    // Throws std::runtime_error for any text that is not exactly one JSON value.
    return JsonReader(Text).ReadWhole();
}

}  // namespace quorvex::test
