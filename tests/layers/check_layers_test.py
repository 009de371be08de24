"""Runs scripts/check-layers over trees written here: each case writes the files of a small
source tree, runs the script on it and checks its status and the problems it names."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "scripts", "check-layers")

# low <- mid <- high, each including the one below it; a program beside high.
CLEAN = {
    "src/low/CMakeLists.txt": "hb_library(low LINKS Qt6::Core)\n",
    "src/low/Low.h": "#pragma once\nint low();\n",
    "src/low/Low.cpp": '#include "low/Low.h"\nint low() { return 1; }\n',
    "src/mid/CMakeLists.txt": "# the middle\nhb_library(mid LINKS low Qt6::Core\n  SOURCES res/mid.qrc)\n",
    "src/mid/Mid.h": '#pragma once\n#include "low/Low.h"\n',
    "src/mid/dialogs/CMakeLists.txt": "hb_library(middialogs LINKS mid)\n",
    "src/mid/dialogs/MidDialog.cpp": '#include "mid/Mid.h"\n#include "ui_MidDialog.h"\n',
    "src/high/CMakeLists.txt": ("hb_library(high LINKS mid Qt6::Core)\n"
                                "add_executable(hb-tool tool/main.cpp)\n"
                                "target_link_libraries(hb-tool PRIVATE high middialogs)\n"),
    "src/high/High.cpp": '#include "Mid.h"\n#include "mid/Mid.h"\n#include <vector>\n',
    "src/high/tool/main.cpp": '#include "mid/dialogs/MidDialog.cpp"\n#include "high/High.cpp"\n',
}


def run(files):
    with tempfile.TemporaryDirectory() as top:
        for name, text in files.items():
            path = os.path.join(top, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, top], capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckLayers(unittest.TestCase):
    def test_a_clean_tree_passes_and_prints_its_levels(self):
        status, out = run(CLEAN)
        self.assertEqual(status, 0, out)
        levels = {line.split()[1]: int(line.split()[0]) for line in out.splitlines()
                  if line[:5].strip().isdigit()}
        self.assertEqual(levels, {"low": 0, "mid": 1, "middialogs": 2, "high": 2})

    def test_an_upward_include_is_named(self):
        files = dict(CLEAN)
        files["src/low/Low.cpp"] = '#include "low/Low.h"\n#include "mid/Mid.h"\n'
        status, out = run(files)
        self.assertEqual(status, 1, out)
        self.assertIn('src/low/Low.cpp: includes "mid/Mid.h" of mid, which low does not link', out)

    def test_an_include_of_a_library_not_linked_is_named(self):
        files = dict(CLEAN)
        files["src/high/High.cpp"] += '#include "mid/dialogs/MidDialog.cpp"\n'
        status, out = run(files)
        self.assertEqual(status, 1, out)
        self.assertIn("of middialogs, which high does not link", out)

    def test_a_program_reaches_only_what_it_links(self):
        files = dict(CLEAN)
        files["src/high/CMakeLists.txt"] = ("hb_library(high LINKS mid Qt6::Core)\n"
                                            "add_executable(hb-tool tool/main.cpp)\n"
                                            "target_link_libraries(hb-tool PRIVATE low)\n")
        status, out = run(files)
        self.assertEqual(status, 1, out)
        self.assertIn('src/high/tool/main.cpp: includes "high/High.cpp" of high, which hb-tool does not link', out)

    def test_an_unused_link_is_named(self):
        files = dict(CLEAN)
        files["src/high/CMakeLists.txt"] = "hb_library(high LINKS mid low Qt6::Core)\n"
        status, out = run(files)
        self.assertEqual(status, 1, out)
        self.assertIn("src/high/CMakeLists.txt: high links low, which none of its files includes", out)
        self.assertNotIn("high links mid", out)

    def test_resources_initialised_by_name_count_as_a_use(self):
        files = dict(CLEAN)
        files["src/low/resources/lowicons.qrc"] = "<RCC/>\n"
        files["src/high/CMakeLists.txt"] = CLEAN["src/high/CMakeLists.txt"].replace("LINKS mid", "LINKS mid low")
        files["src/high/Icons.cpp"] = "void icons() { Q_INIT_RESOURCE(lowicons); }\n"
        status, out = run(files)
        self.assertEqual(status, 0, out)
        files["src/low/Low.cpp"] += "void more() { Q_INIT_RESOURCE(nothing); }\n"
        files["src/mid/dialogs/resources/dialogs.qrc"] = "<RCC/>\n"
        files["src/mid/Mid.cpp"] = "void icons() { Q_INIT_RESOURCE(dialogs); }\n"
        status, out = run(files)
        self.assertEqual(status, 1, out)
        self.assertIn('src/mid/Mid.cpp: uses the resources "dialogs" of middialogs, which mid does not link', out)

    def test_a_forms_custom_widget_header_counts_as_an_include(self):
        form = ('<ui version="4.0"><customwidgets><customwidget><class>MidView</class>'
                '<header>%s</header></customwidget></customwidgets></ui>\n')
        files = dict(CLEAN)
        files["src/mid/MidView.h"] = "#pragma once\n"
        files["src/mid/dialogs/MidDialog.ui"] = form % "mid/MidView.h"
        status, out = run(files)
        self.assertEqual(status, 0, out)
        files["src/low/LowForm.ui"] = form % "mid/MidView.h"
        status, out = run(files)
        self.assertEqual(status, 1, out)
        self.assertIn('src/low/LowForm.ui: includes "mid/MidView.h" of mid, which low does not link', out)


if __name__ == "__main__":
    unittest.main()
