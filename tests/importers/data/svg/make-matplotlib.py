#!/usr/bin/python3
# Writes matplotlib-clipped.svg with Debian's matplotlib (python3-matplotlib): a stroked wave
# that swings past the plot's limits on every side, which matplotlib cuts by a clip path of the
# plot's rectangle (its lines are open stroked paths under `clip-path`). No axes, ticks or
# text are drawn, nor the figure's background. Then run ./measure.py > FACTS.txt for its facts.
import matplotlib

matplotlib.use("svg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

matplotlib.rcParams["svg.hashsalt"] = "hobbelstane"
fig = plt.figure(figsize=(2.0, 1.25), dpi=72)
fig.patch.set_visible(False)
ax = fig.add_axes([0.1, 0.1, 0.8, 0.8])
x = np.linspace(-0.5, 6.8, 60)
ax.plot(x, 1.6 * np.sin(x * 1.7), color="black", linewidth=2)
ax.set_xlim(0, 5.5)
ax.set_ylim(-1, 1)
ax.set_axis_off()
fig.savefig("matplotlib-clipped.svg", metadata={"Date": None, "Creator": "matplotlib"})
