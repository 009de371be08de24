{
    "machine": {
        "name": "Mach3 and Mach4",
        "extension": "tap",
        "line-ending": "\r\n",
        "safe-height": 0.25,
        "header": [
            "(Mach3 and Mach4)\r\n",
            "G17 G90 G94 G54 (XY plane, absolute, feed per minute, first work offset)\r\n",
            "G40 G49 G80 G64 (no cutter compensation, tool length offset or canned cycle; constant velocity)\r\n"
        ],
        "footer": [
            "M30 (Program end and rewind)\r\n"
        ],
        "toolChange": [
            "T%toolnumber M6 (Tool %toolnumber: %toolname)\r\n",
            "G43 H%toolnumber (Tool length offset)\r\n"
        ],
        "spindle-control": true,
        "coolant": false
    }
}
