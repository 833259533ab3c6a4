#include "app/CalcRun.h"

#include "calc/Engine.h"
#include "calc/Media.h"

namespace discplan::calccmd {

// The controls set up as the options say; throws UsageError for a choice no list holds.
void Prepare(const Options &options, RunControls &controls) {
    controls.LoadPreset(IndexOf(calc::kMediaTypes,
                                Value(options, "media").value_or(calc::kMediaTypes[0].name),
                                "media type"));
    if (auto unit = Value(options, "unit")) {
        controls.SetItemIndex(Control::SizeBox, IndexOf(calc::kSizeUnits, *unit, "unit"));
    }
    if (auto kilobit = Value(options, "kilobit")) {
        const int index = *kilobit == "1000" ? 0 : *kilobit == "1024" ? 1 : -1;
        if (index < 0)
            throw UsageError{"bits per kilobit must be 1000 or 1024"};
        controls.SetItemIndex(Control::BitsPerKiloBox, index);
    }
    for (const auto &[name, control] : kInputs) {
        if (auto text = Value(options, name)) {
            controls.SetText(control, *text);
        }
    }
    controls.ignoreMax = options.ignoreMax;
    controls.ForgetWrites();
}

void Calculate(Run &run, const std::string &separator, bool explain) {
    calc::Engine engine(run.controls, separator);
    if (explain) {
        engine.SetRecorder(&run.steps);
    }
    engine.CalculateBitrate();
}

}  // namespace discplan::calccmd
