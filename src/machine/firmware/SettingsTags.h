// The tags of the machine settings record's fields; listeners list the tags
// they want, ended by TAG_END.
#pragma once

enum tagSettingsEnum : int {
    TAG_HW_TYPE = 0,
    TAG_HW_VERSION = 1,
    TAG_SERIAL_NUMBER = 2,
    TAG_AUX_ENC = 3,           // aux counts per inch
    TAG_ENC_PER_IN = 4,        // encoder counts per inch, per axis
    TAG_SERVO_LIMIT = 5,       // per axis
    TAG_SERVO_KP = 6,          // per axis
    TAG_SERVO_KI = 7,          // per axis
    TAG_SERVO_KD = 8,          // per axis
    TAG_SURFACE_OFFSET = 9,
    TAG_AUX_EDGE_ADJ_ON = 10,
    TAG_AUX_EDGE_ADJ_OFF = 11,
    TAG_AUX_EDGE_WEIGHT_ADJ = 12,
    TAG_X_ENC_ADJ = 13,        // added to the X counts per inch
    TAG_Y_EDGE_OFFSET = 14,
    TAG_ROLLER_CAL_A = 15,
    TAG_ROLLER_CAL_B = 16,
    TAG_TPLATE_Y_OFFSET = 17,
    TAG_TPLATE_Z_OFFSET = 18,
    TAG_JIG_OFFSET = 19,       // per axis
    TAG_OPTION_0 = 20,         // the option bits of the word at offset 116
    TAG_OPTION_1 = 21,
    TAG_MEASUREMENT = 22,      // 0 inches, 1 metric
    TAG_OPTION_3 = 23,
    TAG_SEPARATOR = 24,        // 2..64 a comma, else a point
    TAG_OPTION_5 = 25,
    TAG_OPTION_6 = 26,
    TAG_OPTION_7 = 27,
    TAG_OPTION_8 = 28,
    TAG_USER_0 = 29,
    TAG_USER_1 = 30,
    TAG_END = 31,
};

constexpr int SETTINGS_TAG_COUNT = 31;
