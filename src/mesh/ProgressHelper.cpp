#include "mesh/ProgressHelper.h"

#include "mesh/MeshProgress.h"

void ProgressHelper::setStage(int newStage, int start, int end)
{
    stage = newStage;
    rangeStart = start;
    rangeEnd = end;
    value = start;
}

void ProgressHelper::update(int newValue)
{
    value = newValue;
    if (dialog)
        show();
}

void ProgressHelper::show()
{
    if (!dialog)
        return;
    // Shown first: the dialog runs pending events there, and a press of
    // Cancel among them counts at once.
    const int shown = shownValue();
    if (shown != _lastShown) {
        _lastShown = shown;
        dialog->setValue(shown);
    }
    cancelled = cancelled || dialog->wasCanceled();
}

int ProgressHelper::shownValue() const
{
    const int s = stage < 0 ? 0 : stage > 2 ? 2 : stage;
    int before = 0;
    for (int i = 0; i < s; ++i)
        before += StageWeights[i];
    const double f = rangeEnd == rangeStart
                         ? 1.0
                         : (double(value) - double(rangeStart)) / (double(rangeEnd) - double(rangeStart));
    // A value outside the range cannot push the cast out of an int.
    const double part = StageWeights[s] * f;
    return step * 100 + before + int(part < -1e6 ? -1e6 : part > 1e6 ? 1e6 : part);
}
