// One command of an older-line program as the reader hands it to the runner:
// the command type and program version, then the fields of its kind. Lengths
// are inches, positions of raster, vector, drill and keyhole commands board units.
#pragma once

#include <cstdint>

namespace KT {

class FileUtil;

struct load_bit_cmd_type {
    uint8_t bit = 0;
};

struct load_wood_cmd_type {
    char name[21] = {};
    uint8_t flipped = 0;
    uint8_t extra = 0;    // the 6-bit value of newer programs
    uint8_t faceFlag = 0; // filled by the runner
    uint16_t upi = 0;
    float thickness = 0.0f;
    float width = 0.0f;
    float length = 0.0f;
    uint16_t flags = 0;
};

struct raster_cmd_type {
    uint16_t flags = 0;
    uint16_t upi = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t xExtent = 0;
    int32_t yExtent = 0;
    int16_t top = 0;
    uint16_t depth = 0;
    FileUtil* file = nullptr;
};

struct vector_cmd_type {
    static constexpr int kNameCapacity = 31; // characters kept of a legacy name

    uint16_t flags = 0;
    uint16_t upi = 0;
    uint16_t mode = 67;
    int32_t x = 0;
    int32_t y = 0;
    float depth = 0.0f;
    float value1 = 0.0f; // flag 0x10
    float value2 = 0.0f; // flag 0x20
    float value3 = 0.0f; // flag 0x20, replaced under flag 0x40
    float minSize = 0.0f;
    uint8_t nameLength = 0;
    const char* name = nullptr; // the reader's copy, valid until the next command
    FileUtil* file = nullptr;
};

struct info_cmd_type {
    uint16_t version = 0;
    uint16_t second = 0;
    uint16_t pieceCount = 0;
    uint32_t values[3] = {0, 0, 0};
    uint8_t field[16] = {};
};

struct set_quality_cmd_type {
    uint8_t quality = 0;
};

struct edge_rout_cmd_type {
    uint16_t flags = 0;
    uint16_t upi = 0;
    uint16_t count = 0;
    float depth = 0.0f;
    float minSize = 0.0f;
};

struct drill_hole_cmd_type {
    uint16_t flags = 0;
    uint16_t upi = 0;
    int32_t x = 0;
    int32_t y = 0;
    float top = 0.0f;
    float diameter = 0.0f;
    float minSize = 0.0f;
};

struct bit_hdr_cmd_type {
    uint8_t count = 0;
};

struct bit_entry_cmd_type {
    uint8_t index = 0;
    float size1 = 0.0f;
    uint32_t typeMask = 0;
    uint16_t profile = 0;
    float size2 = 0.0f;
    float size3 = 0.0f;
    float length = 0.0f;
};

struct board_hdr_cmd_type {
    uint16_t upi = 0;
    float thickness = 0.0f;
    float width = 0.0f;
    float length = 0.0f;
    uint16_t boardFlags = 0;
    uint16_t faceFlags = 0;
    float extra1 = 0.0f;
    float extra2 = 0.0f;
};

struct keyhole_cmd_type {
    uint16_t flags = 0;
    uint16_t upi = 0;
    int32_t x = 0;
    int32_t y = 0;
    float length1 = 0.0f;
    float length2 = 0.0f;
};

struct command_type {
    uint8_t type = 0;
    uint16_t version = 0;

    // The view of `type`; the others keep their defaults.
    load_bit_cmd_type loadBit;
    load_wood_cmd_type loadWood;
    raster_cmd_type raster;
    vector_cmd_type vector;
    info_cmd_type info;
    set_quality_cmd_type quality;
    edge_rout_cmd_type edgeRout;
    drill_hole_cmd_type drill;
    bit_hdr_cmd_type bitHeader;
    bit_entry_cmd_type bitEntry;
    board_hdr_cmd_type boardHeader;
    keyhole_cmd_type keyhole;
};

// Command types of the program stream.
enum : uint8_t {
    CMD_LOAD_BIT = 1,
    CMD_LOAD_WOOD = 2,
    CMD_RASTER = 3,
    CMD_VECTOR = 4,
    CMD_REFUSED = 5,
    CMD_VECTOR_THROUGH = 6,
    CMD_PROJECT_INFO = 7,
    CMD_QUALITY = 8,
    CMD_EDGE_ROUT = 9,
    CMD_DRILL = 10,
    CMD_BIT_HEADER = 11,
    CMD_BIT_ENTRY = 12,
    CMD_BOARD_HEADER = 13,
    CMD_KEYHOLE = 14,
    CMD_END = 255,
};

} // namespace KT
