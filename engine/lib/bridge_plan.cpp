// Plans how the bridge rebuilds an expansion's tokens (see src/wire.rs).
//
// The engine's output arrives in the wire format of engine/lib/wire.h. Most
// of its tokens carry the call site's span (id 0), the span the compiler
// gives every token it parses from text, and parsing text costs the compiler
// far less per token than building tokens through the proc_macro API. So
// this pass writes every run of such tokens as source text, each run in
// parentheses, and lists what is left (the tokens with other spans and the
// groups around them) as operations for the Rust side to build one by one.
// It runs as optimised code whatever the user's profile, where the same
// loop in the macro crate's Rust would run unoptimised in debug builds.
//
// A token joins a run only when its text lexes back to exactly that token.
// Written against the C headers only; no state outlives a call.

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

enum : uint8_t { kIdent = 0, kPunct = 1, kLiteral = 2, kBegin = 3, kEnd = 4 };
enum : uint32_t {
    kOpRun = 0,
    kOpIdent = 1,
    kOpPunct = 2,
    kOpLiteral = 3,
    kOpBegin = 4,
    kOpEnd = 5
};

struct Record {
    uint8_t tag;
    uint8_t ch;     // punctuation character, or delimiter of a group (at both ends)
    uint8_t joint;  // punctuation spacing
    bool plain;
    uint32_t span;
    uint32_t text;  // offset of the text in the wire bytes
    uint32_t len;
    uint32_t end;  // index of a group's end record
};

struct Reader {
    const uint8_t* bytes;
    size_t len;
    size_t at;

    bool u8(uint8_t* out) {
        if (at >= len) return false;
        *out = bytes[at++];
        return true;
    }
    bool u32(uint32_t* out) {
        if (len - at < 4) return false;
        const uint8_t* p = bytes + at;
        *out = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        at += 4;
        return true;
    }
    bool text(Record* record) {
        uint32_t n = 0;
        if (!u32(&n) || len - at < n) return false;
        record->text = uint32_t(at);
        record->len = n;
        at += n;
        return true;
    }
};

bool ident_start(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool ident_char(uint8_t c) { return ident_start(c) || (c >= '0' && c <= '9'); }

// ASCII letters, digits and underscores, not starting with a digit. Raw and
// non-ASCII identifiers are left to the compiler's checks.
bool plain_ident(const uint8_t* s, uint32_t n) {
    if (n == 0 || !ident_start(s[0])) return false;
    for (uint32_t i = 1; i < n; ++i) {
        if (!ident_char(s[i])) return false;
    }
    return true;
}

// After a string's opening quote: its first unescaped quote is followed by
// nothing or by a suffix.
bool closed_string(const uint8_t* s, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        if (s[i] == '\\') {
            ++i;
        } else if (s[i] == '"') {
            return i + 1 == n || plain_ident(s + i + 1, n - i - 1);
        }
    }
    return false;
}

// A number (`0`, `12u8`, `1.5f32`) or a plain string, `b`- or `c`-prefixed or
// not: text that cannot reach into its neighbours.
bool plain_literal(const uint8_t* s, uint32_t n) {
    if (n == 0) return false;
    if (s[0] >= '0' && s[0] <= '9') {
        for (uint32_t i = 0; i < n; ++i) {
            if (!ident_char(s[i]) && s[i] != '.') return false;
        }
        return true;
    }
    if (s[0] == '"') return closed_string(s + 1, n - 1);
    if ((s[0] == 'b' || s[0] == 'c') && n > 1 && s[1] == '"') return closed_string(s + 2, n - 2);
    return false;
}

bool punctuation(uint8_t c) { return c != 0 && strchr("=<>!~+-*/%^&|@.,;:#$?'", c) != nullptr; }

// Joint punctuation is written against the next token, so that token must
// be in the run too when it is punctuation; `//` and `/*` would open
// comments; a `'` stands only for a lifetime's, joint to a plain identifier.
bool plain_punct(const Record& r, const Record* next) {
    if (!punctuation(r.ch)) return false;
    bool next_punct = next != nullptr && next->tag == kPunct;
    if (r.ch == '\'') return r.joint && next != nullptr && next->tag == kIdent && next->plain;
    if (r.joint && next_punct && !next->plain) return false;
    if (r.joint && next_punct && r.ch == '/' && (next->ch == '/' || next->ch == '*')) return false;
    return true;
}

struct Output {
    uint8_t* text;
    size_t text_len;
    uint32_t* ops;
    size_t ops_len;

    void put(char c) { text[text_len++] = uint8_t(c); }
    void put(const uint8_t* s, uint32_t n) {
        memcpy(text + text_len, s, n);
        text_len += n;
    }
    void op(uint32_t kind, uint32_t span, uint32_t a, uint32_t b) {
        uint32_t* o = ops + ops_len * 4;
        o[0] = kind;
        o[1] = span;
        o[2] = a;
        o[3] = b;
        ++ops_len;
    }
};

char opener(uint8_t delimiter) { return delimiter == 0 ? '(' : delimiter == 1 ? '{' : '['; }
char closer(uint8_t delimiter) { return delimiter == 0 ? ')' : delimiter == 1 ? '}' : ']'; }

// The text of records [from, to], a whole number of tokens and groups.
void write_text(const uint8_t* wire, const Record* records, uint32_t from, uint32_t to,
                Output* out) {
    for (uint32_t i = from; i <= to; ++i) {
        const Record& r = records[i];
        switch (r.tag) {
            case kIdent:
            case kLiteral:
                out->put(wire + r.text, r.len);
                out->put(' ');
                break;
            case kPunct:
                out->put(char(r.ch));
                if (!r.joint) out->put(' ');
                break;
            case kBegin: out->put(opener(r.ch)); break;
            default:
                out->put(closer(r.ch));
                out->put(' ');
                break;
        }
    }
}

}  // namespace

// Every record but a group's end takes 7 bytes at least, and each end
// belongs to a begin of 14: a record per 7 bytes, at most.
size_t max_records(size_t len) { return len / 7 + 2; }

extern "C" {

// The room kestrow_bridge_plan needs: text bytes (a record's text, a space
// and a run's two parentheses at most), and operation words.
void kestrow_bridge_plan_room(size_t len, size_t* text, size_t* ops) {
    *text = len + 4 * max_records(len);
    *ops = 4 * max_records(len);
}

// Reads `wire` and writes the runs' text to `text` and the operations to
// `ops`, which have room for kestrow_bridge_plan_room(len) bytes and words.
// Four words per operation: kind, span id, then text offset and length in
// `wire` for identifiers and literals, character and spacing for
// punctuation, the delimiter for a group's begin. Returns 0, or 1 when the
// bytes break the format (the caller then reports the fault its own way).
uint32_t kestrow_bridge_plan(const uint8_t* wire, size_t len, uint32_t text_span, uint8_t* text,
                             size_t* text_len, uint32_t* ops, size_t* ops_len) {
    *text_len = 0;
    *ops_len = 0;
    if (len > UINT32_MAX / 4) return 1;
    size_t room = max_records(len);
    Record* records = static_cast<Record*>(malloc(room * sizeof(Record)));
    uint32_t* open = static_cast<uint32_t*>(malloc(room * sizeof(uint32_t)));
    if (records == nullptr || open == nullptr) {
        free(records);
        free(open);
        return 1;
    }
    uint32_t count = 0, depth = 0;
    bool ok = true;
    Reader reader{wire, len, 0};
    uint8_t tag = 0;
    while (ok && reader.u8(&tag)) {
        if (count == room) {
            ok = false;
            break;
        }
        Record r{};
        r.tag = tag;
        switch (tag) {
            case kIdent:
            case kLiteral: ok = reader.u32(&r.span) && reader.text(&r); break;
            case kPunct:
                ok = reader.u32(&r.span) && reader.u8(&r.ch) && reader.u8(&r.joint) && r.joint <= 1;
                break;
            case kBegin: {
                uint32_t ignored = 0;
                ok = reader.u8(&r.ch) && r.ch <= 3 && reader.u32(&r.span) && reader.u32(&ignored) &&
                     reader.u32(&ignored);
                open[depth++] = count;
                break;
            }
            case kEnd:
                ok = depth > 0;
                if (ok) {
                    Record& begin = records[open[--depth]];
                    begin.end = count;
                    r.ch = begin.ch;
                }
                break;
            default: ok = false;
        }
        records[count++] = r;
    }
    ok = ok && depth == 0;

    if (ok) {
        // From the back, so that a token can look at the next one's answer;
        // `open` now holds, per open group, whether it is plain so far.
        for (uint32_t k = count; k-- > 0;) {
            Record& r = records[k];
            const Record* next = k + 1 < count ? &records[k + 1] : nullptr;
            switch (r.tag) {
                case kEnd: open[depth++] = 1; continue;
                case kBegin:
                    r.plain = open[--depth] != 0 && r.span == text_span && r.ch != 3;
                    break;
                case kIdent:
                    r.plain = r.span == text_span && plain_ident(wire + r.text, r.len);
                    break;
                case kLiteral:
                    r.plain = r.span == text_span && plain_literal(wire + r.text, r.len);
                    break;
                default: r.plain = r.span == text_span && plain_punct(r, next);
            }
            if (!r.plain && depth > 0) open[depth - 1] = 0;
        }

        Output out{text, 0, ops, 0};
        bool in_run = false;
        for (uint32_t i = 0; i < count;) {
            const Record& r = records[i];
            if (r.plain) {
                if (!in_run) {
                    out.op(kOpRun, 0, 0, 0);
                    out.put('(');
                    in_run = true;
                }
                uint32_t last = r.tag == kBegin ? r.end : i;
                write_text(wire, records, i, last, &out);
                i = last + 1;
                continue;
            }
            if (in_run) {
                out.put(')');
                in_run = false;
            }
            switch (r.tag) {
                case kIdent: out.op(kOpIdent, r.span, r.text, r.len); break;
                case kLiteral: out.op(kOpLiteral, r.span, r.text, r.len); break;
                case kPunct: out.op(kOpPunct, r.span, r.ch, r.joint); break;
                case kBegin: out.op(kOpBegin, r.span, r.ch, 0); break;
                default: out.op(kOpEnd, 0, 0, 0);
            }
            ++i;
        }
        if (in_run) out.put(')');
        *text_len = out.text_len;
        *ops_len = out.ops_len;
    }
    free(records);
    free(open);
    return ok ? 0 : 1;
}

}  // extern "C"
