// SPDX-License-Identifier: GPL-3.0-or-later
// Walking a classic NetCDF header: magic, record count, dimensions, global attributes and
// variables, each count and length checked against the bytes that remain.
#include "exchange/ClassicNetcdfHeader.h"

#include <stdexcept>

namespace kestrin {

namespace {

// Walks the header of a classic NetCDF file field by field, keeping none of it, to find counts,
// lengths, tags and types that cannot be true. Every advance after the magic goes through take,
// which holds two limits: the file's size, past which the header is at fault, and the bytes at
// hand, past which nothing can be said. Both cases leave the nested lists as exceptions, and
// classicHeaderFault turns a Fault into text and BeyondBytes into no finding. The calls in walk
// must keep the order of the fields in the file.
constexpr std::uint32_t kDimensionTag = 0x0A;
constexpr std::uint32_t kVariableTag = 0x0B;
constexpr std::uint32_t kAttributeTag = 0x0C;
constexpr std::uint64_t kMaxName = 256;

struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct BeyondBytes {}; // the header goes on past the bytes read from a larger file

class HeaderWalk {
public:
    HeaderWalk(std::string_view bytes, std::uint64_t fileSize, int version)
        : mBytes(bytes), mFileSize(fileSize), mWide(version == 5), mOffset64(version != 1)
    {
    }

    void walk()
    {
        mPos = 4;
        take(mWide ? 8 : 4); // the number of records
        list(kDimensionTag, "dimensions", [this] {
            name();
            size();
        });
        attributes("global attributes");
        list(kVariableTag, "variables", [this] {
            name();
            const std::uint64_t dimensions = count("dimensions of a variable", mWide ? 8 : 4);
            // count has already bounded this product by the bytes left, so it cannot overflow.
            take(dimensions * (mWide ? 8 : 4));
            attributes("attributes of a variable");
            type();
            size();
            take(mOffset64 ? 8 : 4);
        });
    }

private:
    // Cannot wrap below zero: the file size is at least the four bytes of the magic, and take
    // refuses any step past it.
    std::uint64_t remaining() const { return mFileSize - mPos; }

    void take(std::uint64_t length)
    {
        // Compared with what remains, since adding a length near 2^64 to mPos would wrap and pass.
        // After this test the sum below is at most the file size.
        if (length > remaining())
            throw Fault("its header runs past the end of the file");
        if (mPos + length > mBytes.size())
            throw BeyondBytes{};
        mPos += length;
    }

    std::uint64_t number(int width)
    {
        const std::uint64_t at = mPos;
        take(static_cast<std::uint64_t>(width));
        std::uint64_t value = 0;
        // The most significant byte comes first: 00 00 01 02 reads as 258. The unsigned cast keeps
        // a byte of 0x80 or more from being sign-extended over the higher bits.
        for (int i = 0; i < width; ++i)
            value = value << 8 | static_cast<unsigned char>(mBytes[at + static_cast<std::uint64_t>(i)]);
        return value;
    }

    std::uint64_t size() { return number(mWide ? 8 : 4); }

    // A count of items each at least `least` bytes long: more than the bytes left is damage.
    std::uint64_t count(const char* what, std::uint64_t least)
    {
        const std::uint64_t n = number(mWide ? 8 : 4);
        if (least > 0 && n > remaining() / least)
            throw Fault(std::string("it claims ") + std::to_string(n) + " " + what + ", more than the file can hold");
        return n;
    }

    void name()
    {
        const std::uint64_t length = number(mWide ? 8 : 4);
        if (length == 0 || length > kMaxName)
            throw Fault("it holds a name of " + std::to_string(length) + " characters");
        // Names are padded to a multiple of four bytes: 5 characters take 8 bytes, and 8 take 8.
        take((length + 3) / 4 * 4);
    }

    std::uint64_t type()
    {
        const std::uint64_t t = number(4);
        // Bytes per value, indexed by the type's code; the first entry only fills the place of
        // code 0, which the test below refuses. Codes 7 to 11 are accepted in CDF-5 alone.
        static constexpr std::uint64_t kSizes[] = {0, 1, 1, 2, 4, 4, 8, 1, 2, 4, 8, 8};
        if (t < 1 || t > (mWide ? 11u : 6u))
            throw Fault("it holds a type " + std::to_string(t) + " that no classic file has");
        return kSizes[t];
    }

    template <typename Item>
    void list(std::uint32_t tag, const char* what, Item item)
    {
        // The tag has four bytes in every version, while the count after it has eight in CDF-5. A
        // zero tag marks an absent list and must come with a zero count.
        const std::uint64_t found = number(4);
        if (found != 0 && found != tag)
            throw Fault(std::string("its list of ") + what + " has a wrong tag");
        const std::uint64_t n = count(what, 8);
        if (found == 0 && n != 0)
            throw Fault(std::string("its absent list of ") + what + " has items");
        for (std::uint64_t i = 0; i < n; ++i)
            item();
    }

    void attributes(const char* what)
    {
        list(kAttributeTag, what, [this] {
            name();
            const std::uint64_t width = type();
            const std::uint64_t values = count("attribute values", width);
            // The values are padded as one block, not one by one: three 2-byte values are 6 bytes
            // and take 8.
            take((values * width + 3) / 4 * 4);
        });
    }

    std::string_view mBytes;
    std::uint64_t mFileSize;
    bool mWide;     // CDF-5: 8-byte counts and sizes
    bool mOffset64; // CDF-2 and CDF-5: 8-byte data offsets
    std::uint64_t mPos = 0;
};

} // namespace

std::optional<std::string> classicHeaderFault(std::string_view bytes, std::uint64_t fileSize)
{
    if (bytes.size() < 4 || !bytes.starts_with("CDF") || (bytes[3] != 1 && bytes[3] != 2 && bytes[3] != 5))
        return std::nullopt;
    try {
        // The size is raised to the number of bytes at hand if it was given smaller, so that the
        // file is never taken to be shorter than what was read of it.
        HeaderWalk(bytes, std::max<std::uint64_t>(fileSize, bytes.size()), bytes[3]).walk();
    } catch (const Fault& fault) {
        return "The NetCDF file is damaged: " + std::string(fault.what());
    } catch (const BeyondBytes&) {
    }
    return std::nullopt;
}

} // namespace kestrin
