{
    "machine": {
        "name": "LinuxCNC",
        "extension": "ngc",
        "line-ending": "\n",
        "safe-height": 0.25,
        "header": [
            "(LinuxCNC)\n",
            "G17 G90 G94 G54 (XY plane, absolute distances, feed per minute, first work offset)\n",
            "G40 G49 G80 G64 (no cutter compensation, tool length offset or canned cycle; blended path)\n"
        ],
        "footer": [
            "M2 (Program end)\n"
        ],
        "toolChange": [
            "T%toolnumber M6 (Tool %toolnumber: %toolname)\n",
            "G43 H%toolnumber (Tool length offset from the tool table)\n"
        ],
        "spindle-control": true,
        "coolant": false,
        "spindle-dwell": 2.0
    }
}
