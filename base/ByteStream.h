/*
 * ByteWriter appends fields to a growing vector, and ByteReader walks a finished block with a
 * cursor. Both split and join integers by shifting, so the stored order does not depend on the
 * host. Nothing in the stream marks a field's type or length, so reads must repeat the order and
 * widths of the writes.
 */
#pragma once
// Little-endian fields of the game's binary files, written into and read from
// a memory block that holds the whole file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

struct ByteWriter {
    std::vector<uint8_t> bytes;

    void U32(uint32_t v)
    {
        // Lowest byte first: 0x01020304 goes out as 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            bytes.push_back((uint8_t)(v >> (8 * i)));
    }
    void I32(int32_t v) { U32((uint32_t)v); }
    void U8(uint8_t v) { bytes.push_back(v); }
    void I16(int16_t v)
    {
        // Unsigned before the shift, so no sign bits are dragged in: -2 is 0xfffe, stored as fe
        // ff.
        bytes.push_back((uint8_t)((uint16_t)v & 0xff));
        bytes.push_back((uint8_t)((uint16_t)v >> 8));
    }
    void F32(float v)
    {
        uint32_t bits;
        memcpy(&bits, &v, 4);
        U32(bits);
    }
    void Block(const void* data, size_t size)
    {
        const uint8_t* p = (const uint8_t*)data;
        bytes.insert(bytes.end(), p, p + size);
    }
};

// Each read fails, leaving its target alone, once the file has run out.
struct ByteReader {
    // Borrowed: the reader never frees it, so the block must outlive the reads.
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;

    // Reads check before advancing, which keeps pos at or below size and this unsigned subtraction
    // from wrapping.
    size_t Left() const { return size - pos; }
    bool U32(uint32_t* v)
    {
        if (Left() < 4)
            return false;
        *v = (uint32_t)data[pos] | (uint32_t)data[pos + 1] << 8 | (uint32_t)data[pos + 2] << 16 |
            (uint32_t)data[pos + 3] << 24;
        pos += 4;
        return true;
    }
    bool I32(int32_t* v)
    {
        uint32_t bits;
        if (!U32(&bits))
            return false;
        *v = (int32_t)bits;
        return true;
    }
    bool U8(uint8_t* v)
    {
        if (Left() < 1)
            return false;
        *v = data[pos++];
        return true;
    }
    bool I16(int16_t* v)
    {
        if (Left() < 2)
            return false;
        *v = (int16_t)(uint16_t)(data[pos] | data[pos + 1] << 8);
        pos += 2;
        return true;
    }
    bool F32(float* v)
    {
        uint32_t bits;
        if (!U32(&bits))
            return false;
        memcpy(v, &bits, 4);
        return true;
    }
    bool Block(void* out, size_t n)
    {
        // Compared with what is left, as pos + n could overflow for a huge n.
        if (Left() < n)
            return false;
        memcpy(out, data + pos, n);
        pos += n;
        return true;
    }
};
