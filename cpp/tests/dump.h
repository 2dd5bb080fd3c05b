// Prints what the views read in the form the Rust side prints the values it wrote
// (cpp/oracle/tests/fixtures.rs), so that a fixture's text compares whole.
#pragma once

#include <cstdio>
#include <string>
#include <type_traits>

#include "demo_types.hpp"
#include "shapes.hpp"

namespace kestrow_tests {

// Quotes are added but nothing inside is escaped, so a quote or newline in the text appears raw.
// Pass a std::string_view and not a bare literal: a char pointer converts to bool before it
// converts to string_view, and str("bea") would print true.
inline std::string str(std::string_view s) { return "\"" + std::string(s) + "\""; }
// Being a non-template, this wins over the integral template below, which also accepts bool and
// would print 1 or 0.
inline std::string str(bool b) { return b ? "true" : "false"; }
// At least four hex digits, more when needed: 0xE9 gives U+00E9 and 0x1F600 gives U+1F600. The
// longest result, U+ with eight digits, fits the buffer with its NUL.
inline std::string str(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}
// Enums print as their number, not their enumerator's name, so the expected text must hold the
// number too.
template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
std::string str(E e) {
    return std::to_string(static_cast<unsigned>(e));
}
// The extra defaulted parameter keeps this template distinct from the enum one; default arguments
// are not part of a signature, so without it the two would be redefinitions. Eight-bit integers
// promote to int in to_string and print as numbers, not characters.
template <class I, class = std::enable_if_t<std::is_integral_v<I>>, class = void>
std::string str(I i) {
    return std::to_string(i);
}
// std::to_string has no 128-bit overload, so digits are taken from the low end and each is put in
// front: 120 gives 0, then 20, then 120. The do-while runs once even for zero, which prints 0
// rather than an empty string.
inline std::string str(unsigned __int128 v) {
    std::string out;
    do {
        out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    } while (v != 0);
    return out;
}
// Joins the two 64-bit halves: high 1 and low 0 give 18446744073709551616.
inline std::string str(kestrow::u128 v) {
    return str((static_cast<unsigned __int128>(v.high) << 64) | v.low);
}
// The sign is read from the high half, and the magnitude is negated in unsigned arithmetic, where
// even the lowest value has a positive counterpart. For -1 all the bits are set, so ~bits + 1 is 1
// and the text is -1.
inline std::string str(kestrow::i128 v) {
    const unsigned __int128 bits =
        (static_cast<unsigned __int128>(static_cast<std::uint64_t>(v.high)) << 64) | v.low;
    return v.high < 0 ? "-" + str(~bits + 1) : str(bits);
}

// Declared ahead of the templates on purpose. A template finds overloads declared later only
// through the namespaces of its arguments, and these types live in shapes and demo, not here. A
// new record type needs its declaration in this block before list, an optional or a map can print
// it.
std::string str(shapes::PrimsULE p);
std::string str(shapes::PointULE p);
std::string str(shapes::MarkULE m);
std::string str(shapes::Header h);
std::string str(shapes::NoteULE n);
std::string str(shapes::DocULE d);
std::string str(shapes::MixedULE m);
std::string str(shapes::Bundle b);
std::string str(shapes::DriverULE d);
std::string str(demo::ScoreULE s);
std::string str(demo::PlayerULE p);
std::string str(shapes::SlotULE s);
std::string str(shapes::Link l);
std::string str(shapes::EntryULE e);
std::string str(shapes::Caption c);
std::string str(shapes::AtlasULE a);
std::string str(shapes::RosterULE r);
std::string str(shapes::Directory d);
// These templates call one another, for instance for an optional holding a map, so all are
// declared before the first is defined.
template <class T>
std::string str(const std::optional<T>& value);
template <class T>
std::string str(const kestrow::kest_slice<T>& items);
template <class T, class F>
std::string str(const kestrow::var_kest_slice<T, F>& items);
template <class Keys, class Values>
std::string str(const kestrow::kest_map<Keys, Values>& map);

// The text starts as a lone bracket, so a size above 1 means an item is already there and a comma
// is due: 1, 2, 3 gives [1,2,3], and no items give []. f must return a std::string, since the
// separator is a char pointer added to it.
template <class List, class F>
std::string list(const List& items, F f) {
    std::string out = "[";
    for (auto item : items) out += (out.size() > 1 ? "," : "") + f(item);
    return out + "]";
}
// str is an overload set and cannot be passed by name, so a generic lambda picks the overload for
// each item.
template <class List>
std::string list(const List& items) {
    return list(items, [](auto v) { return str(v); });
}

// Nesting stays visible: an optional holding an empty optional prints Some(None), not None.
template <class T>
std::string str(const std::optional<T>& value) {
    return value ? "Some(" + str(*value) + ")" : "None";
}
// Lets a slice appear wherever str is called on a part, such as inside an optional or as a map's
// key or value.
template <class T>
std::string str(const kestrow::kest_slice<T>& items) {
    return list(items);
}
template <class T, class F>
std::string str(const kestrow::var_kest_slice<T, F>& items) {
    return list(items);
}
// In key order, from the iteration; every lookup is checked apart.
template <class Keys, class Values>
std::string str(const kestrow::kest_map<Keys, Values>& map) {
    // The same separator test as in list: keys 1 and 2 with values true and false give
    // {1:true,2:false}.
    std::string out = "{";
    for (const auto& [key, value] : map)
        out += (out.size() > 1 ? "," : "") + str(key) + ":" + str(value);
    return out + "}";
}

// In each record below, the labels and their order are part of the compared text; renaming or
// moving one breaks the match with the fixture even when every value is right.
inline std::string str(shapes::PrimsULE p) {
    return "Prims{a=" + str(p.a()) + ",b=" + str(p.b()) + ",c=" + str(p.c()) + ",d=" + str(p.d()) +
           ",e=" + str(p.e()) + ",f=" + str(p.f()) + ",g=" + str(p.g()) + ",h=" + str(p.h()) +
           ",i=" + str(p.i()) + ",j=" + str(p.j()) + ",k=" + str(p.k()) + ",l=" + str(p.l()) + "}";
}
inline std::string str(shapes::PointULE p) {
    return "Point{x=" + str(p.x()) + ",y=" + str(p.y()) + "}";
}
inline std::string str(shapes::MarkULE m) {
    return "Mark{0=" + str(m.field_0()) + ",1=" + str(m.field_1()) + ",2=" + str(m.field_2()) + "}";
}
// The accessor has a trailing underscore because class is a C++ keyword; the label keeps the plain
// word.
inline std::string str(shapes::Header h) {
    return "Header{magic=" + str(h.magic()) + ",flag=" + str(h.flag()) +
           ",letter=" + str(h.letter()) + ",class=" + str(h.class_()) + ",at=" + str(h.at()) + "}";
}
inline std::string str(shapes::NoteULE n) {
    return "Note{id=" + str(n.id()) + ",text=" + str(n.text()) + "}";
}
// rows is a list of lists, so it passes its own lambda and prints each row in brackets inside the
// outer ones.
inline std::string str(shapes::DocULE d) {
    return "Doc{title=" + str(d.title()) + ",tags=" + list(d.tags()) + ",marks=" + list(d.marks()) +
           ",raw=" + list(d.raw()) + ",words=" + list(d.words()) + ",notes=" + list(d.notes()) +
           ",rows=" + list(d.rows(), [](auto row) { return list(row); }) + "}";
}
inline std::string str(shapes::MixedULE m) {
    return "Mixed{name=" + str(m.name()) + ",id=" + str(m.id()) + ",flags=" + list(m.flags()) +
           ",letters=" + list(m.letters()) + "}";
}
inline std::string str(shapes::Bundle b) {
    return "Bundle{header=" + str(b.header()) + ",notes=" + list(b.notes()) + "}";
}
inline std::string str(shapes::DriverULE d) {
    return "Driver{number=" + str(d.number()) + ",name=" + str(d.name()) + "}";
}
inline std::string str(demo::ScoreULE s) {
    return "Score{week=" + str(s.week()) + ",points=" + str(s.points()) + "}";
}
inline std::string str(demo::PlayerULE p) {
    return "Player{id=" + str(p.id()) + ",level=" + str(p.level()) + ",name=" + str(p.name()) +
           ",clubs=" + list(p.clubs()) + ",scores=" + list(p.scores()) + "}";
}

inline std::string str(shapes::SlotULE s) {
    return "Slot{id=" + str(s.id()) + ",big=" + str(s.big()) + ",at=" + str(s.at()) +
           ",tone=" + str(s.tone()) + ",letter=" + str(s.letter()) + ",nested=" + str(s.nested()) +
           "}";
}
inline std::string str(shapes::Link l) {
    return "Link{id=" + str(l.id()) + ",parent=" + str(l.parent()) + "}";
}
inline std::string str(shapes::EntryULE e) {
    return "Entry{id=" + str(e.id()) + ",parent=" + str(e.parent()) + ",name=" + str(e.name()) +
           ",tags=" + str(e.tags()) + "}";
}
inline std::string str(shapes::Caption c) {
    return "Caption{id=" + str(c.id()) + ",text=" + str(c.text()) + "}";
}
// codes is optional, so its map is printed inside Some(...), or as None when it is absent.
inline std::string str(shapes::AtlasULE a) {
    return "Atlas{version=" + str(a.version()) + ",title=" + str(a.title()) +
           ",notes=" + str(a.notes()) + ",by_name=" + str(a.by_name()) +
           ",by_bytes=" + str(a.by_bytes()) + ",codes=" + str(a.codes()) + "}";
}
inline std::string str(shapes::RosterULE r) {
    return "Roster{season=" + str(r.season()) + ",by_tone=" + str(r.by_tone()) + "}";
}
inline std::string str(shapes::Directory d) {
    return "Directory{version=" + str(d.version()) + ",names=" + str(d.names()) + "}";
}

}  // namespace kestrow_tests
