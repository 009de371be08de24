// The staged progress of one long mesh job: facets built (weight 10), the
// shared structure built (20), simplified (70), repeated once per whole step
// of 100 (a band of a relief, then the final pass).
#pragma once

class MeshProgress;

class ProgressHelper {
public:
    static constexpr int StageWeights[3] = {10, 20, 70};

    // The progress may be null: then nothing is shown and nothing cancels.
    explicit ProgressHelper(MeshProgress* progress = nullptr) : dialog(progress) {}

    // Enters `stage` with the range start .. end, the value at its start.
    void setStage(int stage, int start, int end);
    // Sets the value, then refreshes the cancel flag and shows (with a dialog).
    void update(int newValue);
    // The shown value goes to the dialog, then the cancel flag takes the
    // dialog's (it never clears once set).
    void show();
    // step x 100 + the weights of the stages before this one + the weight of
    // this one times the fraction of its range done, truncated toward zero;
    // an empty range counts as done.
    int shownValue() const;

    MeshProgress* dialog = nullptr;
    int stage = 0;
    int step = 0;
    int rangeStart = 0;
    int rangeEnd = 0;
    int value = 0;
    bool cancelled = false;

private:
    // The value last handed to the dialog: a loop over millions of facets
    // shows about a hundred different values, and a progress dialog runs
    // pending events on each call.
    int _lastShown = -1;
};
