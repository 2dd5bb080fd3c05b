// The C++ validators of every kind the Rust side names (cpp/oracle/src/lib.rs), for
// the verdict tests and the differential fuzzer.
#pragma once

#include <map>
#include <string>

#include "demo_types.hpp"
#include "shapes.hpp"

namespace kestrow_tests {

using validator = bool (*)(kestrow::bytes);

// Judges the whole buffer as a list of T laid end to end, not as one T, so the same function
// serves a single element and many.
template <class T>
bool fixed_list(kestrow::bytes b) {
    return kestrow::kest_slice<T>::validate(b);
}

// Judges the whole buffer as one variable-size value. Going through var_traits rather than a
// member of T lets types without a validate of their own, such as std::string_view, be used here
// too.
template <class T>
bool one(kestrow::bytes b) {
    return kestrow::var_traits<T>::validate(b);
}

// The keys must equal the Rust side's names to the character, spaces included: the fuzzer looks up
// each name the oracle reports and aborts on a missing one, and the verdict test fails on a kind
// it cannot find. Names that start with a bracket are lists of fixed-size elements and use
// fixed_list; the others use one. A new Rust kind needs its row here.
inline const std::map<std::string, validator>& kinds() {
    static const std::map<std::string, validator> table = {
        {"[PrimsULE]", fixed_list<shapes::PrimsULE>},
        {"[MarkULE]", fixed_list<shapes::MarkULE>},
        {"[Header]", fixed_list<shapes::Header>},
        {"[ToneULE]", fixed_list<shapes::Tone>},
        {"[CharULE]", fixed_list<char32_t>},
        {"[bool]", fixed_list<bool>},
        {"[u32]", fixed_list<std::uint32_t>},
        {"NoteULE", one<shapes::NoteULE>},
        {"DocULE", one<shapes::DocULE>},
        {"MixedULE", one<shapes::MixedULE>},
        {"Bundle", one<shapes::Bundle>},
        {"VarKestSlice<DriverULE>", one<kestrow::var_kest_slice<shapes::DriverULE>>},
        {"VarKestSlice<str, Index16>",
         one<kestrow::var_kest_slice<std::string_view, kestrow::index16>>},
        {"str", one<std::string_view>},
        {"[LevelULE]", fixed_list<demo::Level>},
        {"PlayerULE", one<demo::PlayerULE>},
        {"VarKestSlice<PlayerULE>", one<kestrow::var_kest_slice<demo::PlayerULE>>},
        {"DataFile", one<demo::DataFile>},
        {"[SlotULE]", fixed_list<shapes::SlotULE>},
        {"[Link]", fixed_list<shapes::Link>},
        {"[Option<u32>]", fixed_list<kestrow::option<std::uint32_t>>},
        {"[Option<char>]", fixed_list<kestrow::option<char32_t>>},
        {"OptionVarULE<str>", one<kestrow::option_var<std::string_view>>},
        {"VarKestSlice<EntryULE>", one<kestrow::var_kest_slice<shapes::EntryULE>>},
        {"Caption", one<shapes::Caption>},
        {"KestMapULE<i8, bool>",
         one<kestrow::stored_map<kestrow::kest_slice<std::int8_t>, kestrow::kest_slice<bool>>>},
        {"KestMapULE<str, u16>", one<kestrow::stored_map<kestrow::var_kest_slice<std::string_view>,
                                                         kestrow::kest_slice<std::uint16_t>>>},
        {"KestMapULE<[u8], char>",
         one<kestrow::stored_map<kestrow::var_kest_slice<kestrow::kest_slice<std::uint8_t>>,
                                 kestrow::kest_slice<char32_t>>>},
        {"VarKestSlice<KestMapULE<u32, str>>",
         one<kestrow::var_kest_slice<kestrow::stored_map<
             kestrow::kest_slice<std::uint32_t>, kestrow::var_kest_slice<std::string_view>>>>},
        {"AtlasULE", one<shapes::AtlasULE>},
        {"RosterULE", one<shapes::RosterULE>},
        {"Directory", one<shapes::Directory>},
    };
    // Returns a reference to the one static table, so an iterator from find can be compared with
    // the end() of a second call, as the callers do. A copy would make that comparison invalid.
    return table;
}

}  // namespace kestrow_tests
