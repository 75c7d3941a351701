// Textures in shape text: the Texture sections with their base64 data, the texture list that
// links sections and material entries, and the texture-placement record of a material.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kaxBoolean.h"
#include "kaxKernelLink.h"
#include "kaxMaterial.h"
#include "kaxNumber.h"
#include "kaxRasterImage.h"
#include "kaxSerializer.h"
#include "kaxShape.h"
#include "kaxShapeFiler.h"
#include "kaxShapeText.h"
#include "kaxTextureData.h"
#include "kaxTextureLoad.h"
#include "kaxTextureManager.h"

#include <windows.h>

using namespace kaxshapetext;

namespace {
constexpr unsigned kNone = static_cast<unsigned>(-1);
// A character's place is its base64 value, from 0 to 63. decode_char computes the reverse from
// character ranges, so the two must be kept in step.
char const kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

// The placement record stores values without names, so this order is part of the text format.
// read_placement also relies on it by number: entries 12 and 13, Adjust\LR and Adjust\TB, are the
// two booleans.
char const *const kPlacementKeys[15] = {"Type",      "Position\\X", "Position\\Y", "Position\\Z", "Size\\X",
                                        "Size\\Y",   "Size\\Z",     "Range\\U1",   "Range\\V1",   "Range\\U2",
                                        "Range\\V2", "Range\\ST",   "Adjust\\LR",  "Adjust\\TB",  "Adjust\\Rotation"};

// Gives the base64 value, for instance 26 for 'a' and 52 for '0'. The padding character '=' also
// yields -1, so the caller has to look for padding in the characters themselves.
int decode_char(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Writes the lowest byte first whatever the machine's byte order: 258 becomes the bytes 2, 1, 0,
// 0.
void put_le32(std::string &out, unsigned v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The registered name as it goes into the text, without the '#' (and '?') it was read with.
std::string bare_name(StrPtr const &name)
{
    std::string n(name.data(), name.StrLen());
    // The '?' is removed only behind a '#': "#?wood" gives "wood", while "?wood" stays as it is.
    // WriteTexture adds the prefix anew, so without this step it would grow with every round trip.
    if (!n.empty() && n[0] == '#') {
        n.erase(0, 1);
        if (!n.empty() && n[0] == '?')
            n.erase(0, 1);
    }
    return n;
}

bool file_readable(StrPtr const &path)
{
    if (path.StrLen() == 0)
        return false;
    std::FILE *f = std::fopen(path.data(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

bool read_file(StrPtr const &path, std::string &out)
{
    std::FILE *f = std::fopen(path.data(), "rb");
    if (!f)
        return false;
    char block[1 << 15];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        out.append(block, n);
    std::fclose(f);
    return true;
}

// The texture's pixels as the KAT layout holds them: a 12-byte header, then rows without padding.
void raw_bitmap(kaxTextureData const &t, std::string &out)
{
    unsigned w = static_cast<unsigned>(t.X()), h = static_cast<unsigned>(t.Y()), d = static_cast<unsigned>(t.Depth());
    put_le32(out, w);
    put_le32(out, h);
    put_le32(out, d);
    // Each step moves on by DataX but copies only the bytes the pixels fill. At a width of 5 and a
    // depth of 24 a row is 15 bytes; with a DataX of 16 the last byte of each row is left out.
    // Without pixel data only the header is written.
    std::size_t row = static_cast<std::size_t>(w) * d / 8;
    unsigned char const *data = t.Data();
    if (!data)
        return;
    for (unsigned y = 0; y < h; ++y)
        out.append(reinterpret_cast<char const *>(data) + static_cast<std::size_t>(y) * t.DataX(), row);
}

// Reads the value between the next pair of double quotes, trimmed; false at the end of input.
bool quoted(kaxShapeFiler::Cursor &in, std::string &out)
{
    if (!in.seek_past("\""))
        return false;
    if (!in.text_through(out, "\""))
        return false;
    out = std::string(trim_tail(trim_head(out)));
    return true;
}

// Refuses empty text itself, so that a measure with nothing between its separators counts as an
// error and does not pass as the default.
bool parse_measure(std::string const &text, float &v)
{
    std::string_view t = trim_tail(trim_head(text));
    return !t.empty() && parse_float(t, v);
}

} // namespace

// Splits 24 bits into four groups of 6. The bytes 77, 97, 110 give the values 19, 22, 5, 46 and so
// "TWFu"; 77 alone gives "TQ==". Bytes of in beyond count are not read, so the end of a buffer may
// be passed directly.
void kaxShapeFiler::EncordBase64(unsigned char const *in, char *out, int count)
{
    unsigned b0 = in[0], b1 = count > 1 ? in[1] : 0, b2 = count > 2 ? in[2] : 0;
    out[0] = kAlphabet[b0 >> 2];
    out[1] = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    out[2] = count > 1 ? kAlphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
    out[3] = count > 2 ? kAlphabet[b2 & 63] : '=';
}

// The padding determines the byte count: none means 3, one '=' means 2, two mean 1. "TQ==" has the
// values 19 and 16, which join to the single byte 77. Only as many bytes of out are set as the
// result says.
int kaxShapeFiler::DecordBase64(char const *in, unsigned char *out)
{
    int v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = decode_char(in[i]);
    if (v[0] < 0 || v[1] < 0)
        return -1;
    int count = 3;
    if (in[3] == '=') {
        count = in[2] == '=' ? 1 : 2;
    } else if (v[3] < 0 || in[2] == '=') {
        return -1;
    }
    if (count == 2 && v[2] < 0)
        return -1;
    out[0] = static_cast<unsigned char>((v[0] << 2) | (v[1] >> 4));
    if (count > 1)
        out[1] = static_cast<unsigned char>(((v[1] & 15) << 4) | (v[2] >> 2));
    if (count > 2)
        out[2] = static_cast<unsigned char>(((v[2] & 3) << 6) | v[3]);
    return count;
}

// ---------------------------------------------------------------------------------------------
// Writing

void kaxShapeFiler::WriteTexture(Writer &out, kaxSerializer &s)
{
    // Collects the texture ids from the materials, so a texture that no material uses is not
    // written. Write has emptied the list just before.
    katArray<kaxMaterial> const &materials = m_shape->Materials();
    for (unsigned i = 0; i < materials.GetLength(); ++i)
        if (materials[i].GetTextureID() != kNone)
            m_textures.Append(materials[i].GetTextureID());
    kaxTextureManager *tm = kaxKernelTextureManager(s.RefKernel());
    // The texture data come from the manager of the serializer's kernel, the names from that of
    // the global kernel; without the latter, one manager serves for both.
    kaxTextureManager *names = kaxKernelTextureManager(kaxGlobalKernel());
    if (!names)
        names = tm;
    std::string &b = out.buffer();
    for (unsigned k = 0; k < m_textures.GetLength(); ++k) {
        kaxTextureData *t = tm ? tm->TexDataAt(m_textures[k]) : nullptr;
        if (!t)
            continue;
        // A texture read from a KAT image has no image file a reader could convert: it travels
        // as raw bitmap, like one that holds an alpha image.
        bool file_form = t->IsHoldingNormalImage() && !t->IsHoldingAlphaImage() &&
                         !(t->RefTextureFormat() == "KAT") && file_readable(t->RefTmpName());
        // The '?' tells the reader that the data are a raw bitmap. When no image type is given,
        // read_embedded picks its loader by this second character.
        std::string name = "#";
        if (!file_form)
            name += '?';
        name += bare_name(names ? names->GetTextureName(m_textures[k]) : StrPtr(""));
        out.tabs();
        b += "Texture {\n";
        out.inc();
        out.tabs();
        b += "Name = \"";
        b += name;
        b += "\"\n";
        StrPtr const &format = t->RefTextureFormat();
        if (file_form && format.StrLen() != 0 && !(format == "KAT")) {
            out.tabs();
            b += "ImageType = \"";
            b += format == "JPG" || format == "PNG" || format == "PIX" ? format.data() : "BMP";
            b += "\"\n";
        }
        StrPtr const key(name.c_str());
        // The data go out once per name and serializer. A later section with the same name holds
        // only the header lines, and ReadTexture then takes the texture by its name. The prefix is
        // part of the key, so "#wood" and "#?wood" count as different.
        if (!s.ExistTextureName(key)) {
            // Measures are left out only when both are 1, the value read_embedded starts from.
            // Otherwise both are written, as in "(2, 0.5)".
            if (t->MeasureX() != 1.0f || t->MeasureY() != 1.0f) {
                out.tabs();
                b += '(';
                append_g(b, t->MeasureX());
                b += ", ";
                append_g(b, t->MeasureY());
                b += ")\n";
            }
            out.tabs();
            b += "{\n";
            out.inc();
            if (file_form) {
                std::string bytes;
                read_file(t->RefTmpName(), bytes);
                std::string lines;
                write_base64_lines(out, bytes);
            } else {
                std::string bytes;
                raw_bitmap(*t, bytes);
                write_base64_lines(out, bytes);
            }
            out.dec();
            out.tabs();
            b += "}\n";
            s.AddTextureName(key);
        }
        out.dec();
        out.tabs();
        b += "}\n";
        out.flush_if_full();
    }
}

bool kaxShapeFiler::WriteTexFile(Writer &out, kaxTextureData const *texture)
{
    if (!texture)
        return false;
    std::string bytes;
    raw_bitmap(*texture, bytes);
    write_base64_lines(out, bytes);
    return true;
}

// A full line is 80 characters, that is 20 groups or 60 bytes. Only the last group may hold fewer
// than three bytes, because the reader accepts nothing after padding. 62 bytes give one full line
// and a second one of four characters ending in '='.
void kaxShapeFiler::write_base64_lines(Writer &out, std::string const &bytes)
{
    std::string &b = out.buffer();
    char line[80];
    unsigned used = 0;
    auto emit = [&]() {
        out.tabs();
        b.append(line, used);
        b += '\n';
        used = 0;
        out.flush_if_full();
    };
    unsigned char const *p = reinterpret_cast<unsigned char const *>(bytes.data());
    std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; i += 3) {
        int count = n - i >= 3 ? 3 : static_cast<int>(n - i);
        EncordBase64(p + i, line + used, count);
        used += 4;
        if (used == 80)
            emit();
    }
    // Writes the rest. If the data filled the last line exactly, this adds a line with no data,
    // which the reader skips as blanks.
    emit();
}

void kaxShapeFiler::write_placement(std::string &b, kaxMaterial const &m) const
{
    b += "TX01(";
    kadDictionary const &info = m.TexInfo();
    for (char const *key : kPlacementKeys) {
        kaxObject *value = info.At(StrPtr(key));
        if (auto *number = dynamic_cast<kaxNumber *>(value))
            append_g(b, static_cast<double>(*number));
        else if (auto *flag = dynamic_cast<kaxBoolean *>(value))
            b += static_cast<bool>(*flag) ? '1' : '0';
        // The blank follows a missing value too, because the reader finds values by counting
        // blanks. Without it all later values would move to the wrong key. A missing value reads
        // back as 0.
        b += ' ';
    }
    b += ')';
}

// ---------------------------------------------------------------------------------------------
// Reading

void kaxShapeFiler::read_placement(std::string_view field, kaxMaterial &m)
{
    std::size_t open = field.find('(');
    if (open == std::string_view::npos)
        return;
    field.remove_prefix(open + 1);
    while (!field.empty() && field.back() == ')')
        field.remove_suffix(1);
    // Sets all fifteen keys whatever the length of the record: when the text runs out, value is
    // empty and atof gives 0.
    for (int i = 0; i < 15; ++i) {
        std::size_t k = 0;
        while (k < field.size() && !is_blank(static_cast<unsigned char>(field[k])))
            ++k;
        std::string value(field.substr(0, k));
        // Steps over exactly one blank. Two in a row therefore mean an empty value between them,
        // matching what write_placement does for a missing key.
        field = k < field.size() ? field.substr(k + 1) : std::string_view();
        double v = std::atof(value.c_str());
        if (i == 12 || i == 13)
            m.TexInfo().Set(StrPtr(kPlacementKeys[i]), kaxBoolean(v != 0.0));
        else
            m.TexInfo().Set(StrPtr(kPlacementKeys[i]), kaxNumber(v));
    }
}

// The name decides how the section goes on. A '#' name the serializer already knows refers to that
// texture, a new '#' name brings its data along, and any other name is passed to
// NewTextureFromBMP. Textures that were obtained have their id added to m_textures for the
// Material sections.
bool kaxShapeFiler::ReadTexture(Cursor &in, kaxSerializer &s)
{
    if (!in.seek_past("{"))
        return false;
    in.skip_blanks();
    std::string token;
    in.token(token, " \t\r\n=");
    if (token != "Name")
        return false;
    in.seek_past("=");
    in.skip_blanks();
    std::string name_text, type_text;
    if (!quoted(in, name_text))
        return false;
    int next = in.peek();
    if (next != '{' && next != '(') {
        in.skip_blanks();
        if (in.peek() == 'I') {
            in.token(token, "\t\r\n=");
            if (token == "ImageType") {
                in.seek_past("=");
                quoted(in, type_text);
            }
        }
    }
    StrPtr const name(name_text.c_str());
    StrPtr const type(type_text.c_str());
    bool ok = true;
    if (!name_text.empty() && name_text[0] == '#' && s.ExistTextureName(name)) {
        unsigned id = s.GetTextureID(name);
        if (id != kNone) {
            m_textures.Append(id);
            // read_block later unlocks the ids in the list, so a texture that is merely referred
            // to again takes a lock of its own here.
            if (kaxTextureManager *tm = kaxKernelTextureManager(s.RefKernel()))
                tm->Lock(id);
        }
        // Measures and data were given with the first occurrence of the name.
        for (;;) {
            if (!in.seek_to("({}"))
                break;
            // A closing brace found at this point belongs to the section and stays unread for the
            // seek at the end. An opening one starts a group, which is skipped up to its own
            // closing character, so the brace that ends a data block is not mistaken for the
            // section's.
            int c = in.peek();
            if (c == '}')
                break;
            in.get();
            in.seek_past(c == '(' ? ")" : "}");
        }
    } else if (!name_text.empty() && name_text[0] == '#') {
        ok = read_embedded(in, s, name, type);
    } else {
        kaxTextureData *t = NewTextureFromBMP(name);
        if (t) {
            unsigned id = s.AddTextureData(name, t);
            // The serializer did not take the texture, so it is still owned here. The pointer is
            // cleared because the measures below would otherwise be set on a deleted object.
            if (id == kNone) {
                delete t;
                t = nullptr;
            } else {
                m_textures.Append(id);
            }
        }
        // The measures are parsed even if no texture could be loaded, so damaged ones fail the
        // section either way. A texture that does not load is not an error by itself.
        if (in.seek_to("(}") && in.peek() == '(') {
            in.get();
            std::string mx, my;
            float x = 1.0f, y = 1.0f;
            bool measured = in.text_through(mx, ",") && parse_measure(mx, x);
            in.skip_blanks();
            measured = measured && in.text_through(my, ")") && parse_measure(my, y);
            if (!measured)
                ok = false;
            else if (t) {
                t->SetMeasureX(x);
                t->SetMeasureY(y);
            }
        }
    }
    in.seek_past("}");
    return ok;
}

// Decodes the base64 text into a temporary file, since the loaders take a path, and registers the
// texture made from it. Damaged text or a file that cannot be written gives false; a texture that
// the loaders or the serializer turn down is left out and the answer is still true.
bool kaxShapeFiler::read_embedded(Cursor &in, kaxSerializer &s, StrPtr const &name, StrPtr const &type)
{
    float mx = 1.0f, my = 1.0f;
    bool measured = false;
    if (!in.seek_to("({"))
        return false;
    if (in.peek() == '(') {
        in.get();
        std::string text;
        if (!in.text_through(text, ",") || !parse_measure(text, mx))
            return false;
        in.skip_blanks();
        if (!in.text_through(text, ")") || !parse_measure(text, my))
            return false;
        measured = true;
    }
    if (!in.seek_past("{"))
        return false;
    in.skip_blanks();
    // The data: base64 up to the closing brace, in lines; the line breaks carry no data.
    std::string data;
    if (!in.collect_to(data, "}"))
        return false;
    std::string bytes;
    bytes.reserve(data.size() / 4 * 3);
    char group[4];
    int have = 0;
    bool ended = false;
    for (char c : data) {
        if (is_blank(static_cast<unsigned char>(c)))
            continue;
        if (ended)
            return false; // data after the padding
        group[have++] = c;
        if (have == 4) {
            unsigned char three[3];
            int n = DecordBase64(group, three);
            if (n < 0)
                return false;
            bytes.append(reinterpret_cast<char *>(three), static_cast<std::size_t>(n));
            // A group of fewer than three bytes carries padding and must be the last one. Any
            // character after it other than a blank fails the section.
            ended = n < 3;
            have = 0;
        }
    }
    if (have != 0)
        return false; // a cut group
    StrPtr tmp = kaxNewTempFile();
    if (tmp.StrLen() == 0)
        return false;
    std::FILE *f = std::fopen(tmp.data(), "wb");
    // Success needs every byte accepted and a clean close, because buffered data may reach the
    // disk only in fclose. On failure the temporary file is deleted.
    bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f)
        written = std::fclose(f) == 0 && written;
    if (!written) {
        DeleteFileA(tmp.data());
        return false;
    }
    kaxTextureData *t = nullptr;
    StrPtr format;
    // Without a type the '?' after the '#' selects the raw bitmap loader, otherwise the BMP one. A
    // type outside the four names leaves t null, so the texture is dropped below without failing
    // the read.
    if (type.StrLen() == 0) {
        bool kat = name.StrLen() > 1 && name.data()[1] == '?';
        t = kat ? LoadTexFromKAT(tmp) : LoadTexFromBMP(tmp);
        format = kat ? "KAT" : "BMP";
    } else if (type == "BMP" || type == "JPG" || type == "PNG" || type == "PIX") {
        kaxRasterImage image;
        if (!kaxLoadRasterImage(tmp, image, &format)) {
            DeleteFileA(tmp.data());
            return false;
        }
        t = kaxTextureFromRaster(image);
    }
    if (!t) {
        // Nobody owns the copy of a texture that could not be loaded.
        DeleteFileA(tmp.data());
        return true;
    }
    if (measured) {
        t->SetMeasureX(mx);
        t->SetMeasureY(my);
    }
    // WriteTexture looks at the format, temporary file and holding states to choose its output
    // form. A texture from a "#?" name has the format KAT and is written as a raw bitmap again;
    // others can be written from the temporary file, which is why it is not deleted here.
    t->SetTextureName(name);
    t->SetTextureFormat(format);
    t->SetTmpName(tmp);
    t->SetHoldingStatusOfNormalImage(true);
    t->SetHoldingStatusOfAlphaImage(false);
    unsigned id = s.AddTextureData(name, t);
    // A refused texture is still owned here and is deleted. Its id does not enter the list, so no
    // material can be linked to it.
    if (id == kNone) {
        delete t;
        return true;
    }
    m_textures.Append(id);
    return true;
}
