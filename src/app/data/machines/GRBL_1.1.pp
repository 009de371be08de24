{
    "machine": {
        "name": "GRBL 1.1",
        "extension": "nc",
        "line-ending": "\n",
        "safe-height": 0.25,
        "header": [
            "(GRBL 1.1)\n",
            "G17 G90 G94 G54 (XY plane, absolute, feed per minute, first work offset)\n"
        ],
        "footer": [
            "M30 (Program end)\n"
        ],
        "toolChange": [
            "(GRBL has no tool changer: fit tool %toolnumber, then resume)\n",
            "(Tool %toolnumber: %toolname)\n",
            "M0 (Pause for the tool change)\n"
        ],
        "spindle-control": true,
        "coolant": false,
        "spindle-dwell": 2.0
    }
}
