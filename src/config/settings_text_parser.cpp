/*
 * Parses a configuration text with CLI11 into the host's settings, an optional product record and
 * a packed array of stream records. Top-level options write straight into the host's structures,
 * while the options of a stream section fill one shared working section. When a section ends, its
 * callback moves the values to a list and clears the working section for the next one. After the
 * whole text has been parsed, the list is turned into records with pointers and packed for the
 * host. Errors go to the given sink, followed by the option help.
 */
#include "config/settings_text_parser.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "api/stream_settings_block.h"
#include "config/config_vocabulary.h"

namespace qd_config {
namespace {

// One stream section: its record and the name and format blocks the record
// will point to once the array is packed.
struct Section {
    // The braces zero the record, so an option the text leaves out reads as 0. Its pointers stay
    // null until PackSections sets them.
    mxf_stream_settings record{};
    std::string name;
    stream_video_format video{};
    stream_audio_format audio{};
};

// Shared by the option callbacks, which hold references to it or to its current member. It must
// therefore stay in place for as long as the CLI::App exists.
struct ParseState {
    mxf_m_settings* settings;
    mxf_product_info* product;
    std::ostream& sink;
    Section current;
    std::vector<Section> finished;
};

// A message on the sink, flushed so that a host sees it at once.
void Say(std::ostream& sink, const std::string& text)
{
    sink << text << std::flush;
}

// An option of one value converted by CLI11 into T; store takes the value
// and says whether it could be kept.
template <typename T>
CLI::Option* AddNumber(CLI::App& app, const std::string& names, const std::string& description,
                       std::function<bool(T)> store)
{
    // Returning false makes CLI11 fail the parse, whether the text does not convert to T or store
    // refuses the value. Validators added by the caller run before this, so a word from a
    // vocabulary has already become its number here.
    auto convert = [store](const CLI::results_t& res) {
        T value{};
        return CLI::detail::lexical_conversion<T, T>(res, value) && store(value);
    };
    CLI::Option* opt = app.add_option(names, std::move(convert), description);
    // The type name appears in the help text that is printed after a failed parse.
    opt->type_name(CLI::detail::type_name<T>());
    opt->expected(1);
    return opt;
}

// An option of one value handed to take as written.
CLI::Option* AddText(CLI::App& app, const std::string& names, const std::string& description,
                     std::function<bool(const std::string&)> take)
{
    // The emptiness test comes first because front() on an empty result list is undefined.
    auto call = [take](const CLI::results_t& res) { return !res.empty() && take(res.front()); };
    CLI::Option* opt = app.add_option(names, std::move(call), description);
    opt->type_name("TEXT");
    opt->expected(1);
    return opt;
}

// A flag is an option of one value that must read exactly "true" or "1";
// it can only be set. CLI11's own flag handling would take "yes" as true.
void AddFlag(CLI::App& app, const std::string& names, const std::string& description, std::ostream& sink,
             const std::string& refusal, std::function<void()> set)
{
    // The message and the setter are copied into the callback, which runs long after this function
    // has returned; the sink is held by reference and has to outlive the parser.
    AddText(app, names, description, [&sink, refusal, set](const std::string& v) {
        if (v == "true" || v == "1") {
            set();
            return true;
        }
        Say(sink, refusal + "\n");
        return false;
    });
}

std::string FlagRefusal(const char* letter)
{
    return std::string("Error! Cannot set '") + letter + "', use 'true' or '1':";
}

// Copies a product text with its terminator into a field of capacity bytes;
// a longer text is refused with the message.
bool CopyProductText(ParseState& st, char* field, size_t capacity, const std::string& v, const char* refusal)
{
    // The comparison includes equality to leave room for the terminator: with a capacity of 32, a
    // text of 31 bytes is copied and one of 32 is refused. The size counts bytes, so a non-ASCII
    // character in UTF-8 uses more than one.
    if (v.size() >= capacity) {
        Say(st.sink, std::string(refusal) + "\r\n");
        return false;
    }
    std::memcpy(field, v.c_str(), v.size() + 1);
    return true;
}

// Decimal as by atoi: leading blanks, an optional sign, digits; anything
// else gives 0. Taken through strtol so that overlong numbers stay defined.
int32_t AtoiValue(const std::string& v)
{
    // "48000Hz" gives 48000 and "abc" gives 0.
    return static_cast<int32_t>(std::strtol(v.c_str(), nullptr, 10));
}

// One colrefs value as by strtoul with base 10; no digits or more than 32
// bits fail.
bool ParseLevel(const std::string& v, uint32_t& out)
{
    // strtoul reports an overflow through errno but does not reset it on success, so errno is
    // cleared first. An end pointer that has not moved means no digits were found. The explicit
    // limit matters where unsigned long has 64 bits, since 4294967296 is then no range error. Text
    // after the digits is ignored.
    const char* begin = v.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(begin, &end, 10);
    if (end == begin || errno == ERANGE || value > 0xFFFFFFFFul)
        return false;
    out = static_cast<uint32_t>(value);
    return true;
}

// Registers the options that stand outside a stream section. Values are stored as CLI11 runs each
// callback, so a parse that fails later can leave some settings already changed. Letter case
// matters in the short names: -g and -G are different options, and an option meant to accept both
// cases lists both.
void AddTopLevelOptions(CLI::App& app, ParseState& st)
{
    mxf_m_settings* s = st.settings;
    // The transformer replaces a profile name by its number before the conversion to int32_t; a
    // number that is not in the map is refused as well.
    AddNumber<int32_t>(app, "-f,-F,profile", "Multiplexer profile - a value from MXF_PROF_XX", [s](int32_t v) {
        s->profile = static_cast<uint32_t>(v);
        return true;
    })->transform(VocabularyTransformer(ProfileNameMap()));
    AddNumber<uint32_t>(app, "-r,-R,framerate", "Input video frame rate (mandatory for J2K and VC3 video streams)",
                        [s](uint32_t v) {
                            s->framerate = v;
                            return true;
                        })
        ->transform(VocabularyTransformer(FrameRateNameMap()));
    // The host may pass no product record. A text that sets a product option then fails the parse
    // instead of having the value silently dropped.
    AddNumber<int32_t>(app, "product_info_size", "Size of product_info structure", [&st](int32_t v) {
        if (!st.product)
            return false;
        st.product->product_info_size = static_cast<uint32_t>(v);
        return true;
    });
    AddText(app, "company_name", "containing company name, max. len 31 ", [&st](const std::string& v) {
        // The null test must stay on the left: it keeps the field expression and its address from
        // being evaluated without a record.
        return st.product && CopyProductText(st, st.product->company_name, sizeof st.product->company_name, v,
                                             "Value for company_name must be less then 31 printable characters ");
    });
    AddText(app, "product_name", "containing product name, max. len 31", [&st](const std::string& v) {
        return st.product && CopyProductText(st, st.product->product_name, sizeof st.product->product_name, v,
                                             "Value for product_name must be less than 31 printable characters ");
    });
    AddText(app, "product_version", "containing version number, max. len 15", [&st](const std::string& v) {
        return st.product &&
               CopyProductText(st, st.product->product_version, sizeof st.product->product_version, v,
                               "Value for product_version must be less than 15 printable characters ");
    });
    AddText(app, "productUID", "Unique identification of the product", [&st](const std::string& v) {
        // The bytes of the text without terminator; the rest of the
        // identifier keeps its bytes.
        if (!st.product || v.size() >= sizeof st.product->productUID)
            return false;
        std::memcpy(st.product->productUID, v.data(), v.size());
        return true;
    });
    AddNumber<uint32_t>(app, "-p,-P,operation_pattern", "operational pattern", [s](uint32_t v) {
        s->operation_pattern = v;
        return true;
    })->transform(VocabularyTransformer(OperationalPatternNameMap()));
    AddNumber<int32_t>(app, "-m,-M,mplex_type", "Multiplex subtype - a value from MXF_MUX_TYPE_XXX", [s](int32_t v) {
        s->mplex_type = static_cast<uint32_t>(v);
        return true;
    })->transform(VocabularyTransformer(MultiplexTypeNameMap()));
    AddNumber<uint32_t>(app, "gop", "GOP length (MPEG-2, AVC LongGOP)", [s](uint32_t v) {
        s->gop = v;
        return true;
    });
    AddNumber<uint32_t>(app, "-d,-D,user_duration", "Preset the duration in number of video frames", [s](uint32_t v) {
        s->user_duration = v;
        return true;
    });
    // The bit is added with OR, so flag bits the host set beforehand are kept. An option that is
    // absent from the text likewise leaves the host's value alone.
    AddFlag(app, "-u", "OR'ed combination of MXF_MUX_FLAG_xxx", st.sink, FlagRefusal("u"),
            [s] { s->flags |= MXF_MUX_FLAG_ANC_TRACK_600; });
    AddNumber<uint32_t>(app, "start_timecode", "Stream <start time> in frames, default value is 0", [s](uint32_t v) {
        s->start_timecode = v;
        return true;
    });
    AddNumber<uint32_t>(app, "start_v_duration", "Video duration in frames of all previously linked clips",
                        [s](uint32_t v) {
                            s->start_v_duration = v;
                            return true;
                        });
    AddNumber<uint64_t>(app, "start_a_duration", "Audio duration in frames of all previously linked clips",
                        [s](uint64_t v) {
                            s->start_a_duration = v;
                            return true;
                        });
    AddNumber<int32_t>(app, "file_number",
                       "File number for P2 0..999, used as first four digits for internal-clip name generation",
                       [s](int32_t v) {
                           s->file_number = static_cast<uint32_t>(v);
                           return true;
                       });
    // The flag can turn this setting on but not back to 0, because AddFlag refuses "false" and
    // "0".
    AddFlag(app, "-g,disable_update_partitions",
            "Flag to disable updating for partitions, and to enable the flag write g=true", st.sink,
            FlagRefusal("g"), [s] { s->disable_update_partitions = 1; });
    AddNumber<uint32_t>(app, "-S,partition_limit",
                        "Maximum partition duration (Op1a) in edit units. 0 means 'as described in specs'. File may "
                        "violate specifications and fail validations if the default value is not set.",
                        [s](uint32_t v) {
                            s->partition_limit = v;
                            return true;
                        });
    AddFlag(app, "-G,disable_segmentation",
            "Use this flag to disable creating additional partitions (Op1a only). File may violate specifications "
            "and fail validations. Write G=true to enable the flag.",
            st.sink, FlagRefusal("G"), [s] { s->disable_segmentation = 1; });
}

// Ends a stream section: the record goes to the finished ones, and the next
// section starts from nothing.
void FinishSection(ParseState& st)
{
    // The copy has to come before the reset. Without the reset, a section that omits channels, for
    // example, would inherit the count of the section before it. Assigning a fresh value keeps the
    // object at its address, which the stream callbacks have captured.
    st.finished.push_back(st.current);
    st.current = Section{};
}

// Registers the stream options once; the same callbacks serve each section of the text in turn,
// writing to the working section. The name and the media type are required, so a section lacking
// either fails the parse.
void AddStreamOptions(CLI::App& stream, ParseState& st)
{
    Section& cur = st.current;  // the object stays; sections reset its value
    // The name is also checked as a path: it must refer to an existing file at the time of
    // parsing, relative to the current directory unless it is absolute.
    AddText(stream, "-i,stream_name", "Name identifying a specific stream", [&cur](const std::string& v) {
        cur.name = v;
        return true;
    })
        ->required()
        ->check(CLI::ExistingFile);
    AddNumber<int32_t>(stream, "major_type", "Describes the major type of a stream or of a container type",
                       [&cur](int32_t v) {
                           cur.record.format.major_type = static_cast<uint32_t>(v);
                           return true;
                       })
        ->transform(VocabularyTransformer(MajorTypeNameMap()));
    // This and the next two options go through AtoiValue rather than AddNumber, so a malformed
    // number is stored as 0 and does not fail the parse.
    AddText(stream, "-b,-B,bits_per_sample", "Bits per sample for audio input stream", [&cur](const std::string& v) {
        cur.audio.bits_per_sample = static_cast<uint32_t>(AtoiValue(v));
        return true;
    });
    AddText(stream, "-z,-Z,samples_per_sec", "Samples per seconds for audio input stream",
            [&cur](const std::string& v) {
                cur.audio.samples_per_sec = static_cast<uint32_t>(AtoiValue(v));
                return true;
            });
    AddText(stream, "-c,channels", "Channels count for audio input stream", [&cur](const std::string& v) {
        cur.audio.channels = static_cast<uint16_t>(AtoiValue(v));
        return true;
    });
    AddNumber<int32_t>(stream, "-t,media_type", "Describes the media type of a stream", [&cur](int32_t v) {
        cur.record.format.media_type = static_cast<uint32_t>(v);
        return true;
    })
        ->required()
        ->transform(VocabularyTransformer(MediaTypeNameMap()));
    // The narrow type is also the range check: 70000 does not fit 16 bits, so the conversion fails
    // and the parse with it.
    AddNumber<uint16_t>(stream, "cbExtraBytes", "Number of bytes in pbExtraData", [&cur](uint16_t v) {
        cur.record.format.cbExtraBytes = v;
        return true;
    });
    const char* stream_flag = "A value from MXF_STREAM_FLAG_xxxx.";
    // The stream flags below share one field and are combined with OR, so a section may set
    // several of them in any order.
    AddFlag(stream, "-s", stream_flag, st.sink, FlagRefusal("s"),
            [&cur] { cur.record.options.stream_flags |= MXF_STREAM_FLAG_FIELD_BASED; });
    AddFlag(stream, "-y", stream_flag, st.sink, FlagRefusal("y"),
            [&cur] { cur.record.options.stream_flags |= MXF_STREAM_FLAG_FIELD_BASED_2; });
    AddFlag(stream, "-v", stream_flag, st.sink, FlagRefusal("v"),
            [&cur] { cur.record.options.stream_flags |= MXF_STREAM_FLAG_FIXED_SIZE_DATA; });
    AddNumber<uint64_t>(stream, "-O,origin", "Number of edit units before track zero point (SMPTE-377-1 sec. 4.1)",
                        [&cur](uint64_t v) {
                            cur.record.options.origin = static_cast<int64_t>(v);
                            return true;
                        });
    AddNumber<uint8_t>(stream, "active_format_descriptor",
                       "Specifies the intended framing of the content within the displayed image", [&cur](uint8_t v) {
                           cur.record.options.active_format_descriptor = v;
                           return true;
                       });
    // One word sets three fields. "BT.2020" is first transformed into 1499, which
    // SplitColourStandard turns into transfer 14, primaries 9 and matrix 9. Numbers outside the
    // map are refused before the split.
    AddNumber<int32_t>(stream, "colorimetry",
                       "<transfer_characteristics color_primaries matrix_coefficients>\nthe three main values to "
                       "set up colorimetry in terms of qdcolorimetry",
                       [&cur](int32_t v) {
                           const ColourCodes c = SplitColourStandard(v);
                           cur.record.options.transfer_characteristics = c.transfer_characteristics;
                           cur.record.options.color_primaries = c.color_primaries;
                           cur.record.options.matrix_coefficients = c.matrix_coefficients;
                           return true;
                       })
        ->transform(VocabularyTransformer(ColourStandardNameMap()));
    AddFlag(stream, "use_custom_values",
            "Set to use custom black and white reference level and color ranges. Write use_custom_values=true to "
            "enable the flag.",
            st.sink, "Error! Cannot set option 'use_custom_values', use 'true' or '1':",
            [&cur] { cur.record.options.use_custom_values = 1; });
    // The values are parsed into locals and stored together, so one bad value leaves the section's
    // three fields untouched. The order is fixed: "1,64,940" means range 1, black 64 and white
    // 940.
    CLI::callback_t colrefs = [&cur](const CLI::results_t& res) {
        uint32_t range = 0, black = 0, white = 0;
        if (res.size() != 3 || !ParseLevel(res[0], range) || !ParseLevel(res[1], black) ||
            !ParseLevel(res[2], white))
            return false;
        cur.record.options.color_range = range;
        cur.record.options.black_ref_level = black;
        cur.record.options.white_ref_level = white;
        return true;
    };
    // Registered directly, since the helpers above accept exactly one value. The delimiter lets
    // CLI11 split a single comma-separated text into the three results the callback expects.
    stream
        .add_option("colrefs", colrefs,
                    "colrefs<color_range,black_ref_level,white_ref_level>, Custom Color Range, Black Ref Level, "
                    "White Ref Level values")
        ->type_name("UINT")
        ->expected(3)
        ->delimiter(',');
    // Runs after the callbacks of the section's options, when the working section holds its
    // values.
    stream.callback([&st] { FinishSection(st); });
}

// The records of the finished sections, pointing to their names and to the
// format blocks their media types carry, packed into one block.
mxf_stream_settings* PackSections(std::vector<Section>& sections)
{
    // Pointers are set here and not when a section ends, because a growing vector moves its
    // Section objects, and with them the format blocks and the characters of short names. From
    // here on the sections must not be added to or moved until PackStreamSettings has returned.
    std::vector<mxf_stream_settings> records;
    records.reserve(sections.size());
    for (Section& sec : sections) {
        mxf_stream_settings r = sec.record;
        r.stream_name = sec.name.data();
        // The media type decides which block is attached, whatever options the section set: audio
        // values given for a type without an audio block are left behind. The choice is made by
        // size, so it relies on the video and audio structures having different sizes.
        const size_t block = StreamFormatBlockSize(r.format.media_type);
        if (block == sizeof(stream_video_format))
            r.format.pbFormat = &sec.video;
        else if (block == sizeof(stream_audio_format))
            r.format.pbFormat = &sec.audio;
        else
            r.format.pbFormat = nullptr;
        r.format.pbExtraData = nullptr;
        records.push_back(r);
    }
    return PackStreamSettings(records.data(), records.size());
}

}  // namespace

// Returns 0 on success and 1 on failure. The two outputs are written only on success, whereas
// settings and product may have been changed by options read before an error. The product pointer
// may be null as long as the text sets no product option.
uint32_t ParseSettingsText(const char* text, mxf_m_settings* settings, mxf_stream_settings** streams_out,
                           uint32_t* count_out, mxf_product_info* product, std::ostream& sink)
{
    if (!settings || !streams_out || !count_out)
        return 1;
    // Declared outside the block below so that the finished sections survive the parser, and so
    // that the parser, whose callbacks refer to this state, is destroyed first.
    ParseState st{settings, product, sink, {}, {}};
    // A null text is no error: parsing is skipped, the settings stay as they are, and an empty
    // list goes to the packing step.
    if (text) {
        CLI::App app("Usage for configuration file parser", "");
        // A CLI11 subcommand inherits these switches from its parent at the moment it is created,
        // so they have to be set before add_subcommand.
        app.set_help_flag();  // a text asks for no help
        // A key that matches no option does not fail the parse.
        app.allow_config_extras(true);
        app.configurable();
        AddTopLevelOptions(app, st);
        CLI::App* stream = app.add_subcommand("stream", "Subcomand to set up a single stream");
        // Makes CLI11 run the section callback as each section ends. Otherwise it would wait for
        // the end of the parse, and the values of several sections would meet in one record.
        stream->immediate_callback();
        AddStreamOptions(*stream, st);
        try {
            // The braces matter: with parentheses this line would declare a function instead of a
            // stream.
            std::istringstream in{std::string(text)};
            app.parse_from_stream(in);
        } catch (const CLI::ParseError& e) {
            // CLI11's text may quote the host's text: it is data here.
            Say(sink, std::string("Error! Cannot parse configuration file: ") + e.what() + "\n");
            Say(sink, app.help() + "\n");
            return 1;
        }
    }
    mxf_stream_settings* packed = PackSections(st.finished);
    // A null block counts as failure, and the host's outputs keep their former values.
    if (!packed)
        return 1;
    *streams_out = packed;
    *count_out = static_cast<uint32_t>(st.finished.size());
    return 0;
}

}  // namespace qd_config
