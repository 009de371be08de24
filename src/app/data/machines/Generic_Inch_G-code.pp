{
    "machine": {
        "name": "Generic Inch G-code",
        "extension": "nc",
        "line-ending": "\n",
        "safe-height": 0.25,
        "header": [
            "(Generic G-code machine, inch set-up: safe height 1/4 in)\n",
            "G17 G90 G94 (XY plane, absolute distances, feed per minute)\n",
            "G40 G49 G80 (no cutter compensation, tool length offset or canned cycle)\n"
        ],
        "footer": [
            "M2 (Program end)\n"
        ],
        "toolChange": [
            "T%toolnumber M6 (Tool %toolnumber: %toolname)\n"
        ],
        "spindle-control": true,
        "coolant": false,
        "spindle-dwell": 2.0
    }
}
