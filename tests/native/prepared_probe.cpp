// Test-only module: copies and moves prepared objects through their class
// hooks, and reads the records that Python cannot see.
#include <cstdint>
#include <string>
#include <vector>

#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include "align/prepared/prepared_affine_cigar.h"
#include "align/prepared/prepared_batch.h"
#include "align/prepared/prepared_entries.h"
#include "bindings/backend.h"
#include "align/prepared/prepared_farrar.h"

namespace nb = nanobind;
using namespace quendril;
using farrar_fixed_kernel::detail::PreparedAffineScoreAvx2;
using profile_traceback::AffineCigarMode;
using profile_traceback::PreparedAffineCigar;

namespace {

// A new instance of the object's class, filled by its copy hook.
nb::object copy_through_hook(nb::handle object) {
    nb::object copy = nb::inst_alloc(object.type());
    nb::inst_copy(copy, object);
    return copy;
}

// A new instance that takes the object's storage through its move hook.
nb::object move_through_hook(nb::handle object) {
    nb::object moved = nb::inst_alloc(object.type());
    nb::inst_move(moved, object);
    return moved;
}

template <class T>
T& native(nb::handle object, const char* class_name) {
    const std::string name = nb::type_name(object.type()).c_str();
    if (name != std::string("quendril._avx2.") + class_name) throw nb::type_error("not the expected class");
    return *nb::inst_ptr<T>(object);
}

nb::dict cigar_record(nb::handle object) {
    const PreparedAffineCigar& record = native<PreparedAffineCigar>(object, "_PreparedAffineCigar");
    nb::dict d;
    d["lane_width"] = record.pair.width;
    d["query_tokens"] = record.pair.query_tokens;
    d["target_tokens"] = record.pair.target_tokens;
    d["match"] = record.match;
    d["mismatch"] = record.mismatch;
    d["gap_open"] = record.gap_open;
    d["gap_extend"] = record.gap_extend;
    d["score"] = record.score ? nb::object(nb::int_(*record.score)) : nb::object(nb::none());
    d["mode"] = record.mode == AffineCigarMode::local ? "local" : "global";
    return d;
}

void require_cigar_mode(nb::handle object, const std::string& mode) {
    const PreparedAffineCigar& record = native<PreparedAffineCigar>(object, "_PreparedAffineCigar");
    profile_traceback::require_prepared_affine_cigar_mode(
        record, mode == "local" ? AffineCigarMode::local : AffineCigarMode::global);
}

template <class V>
std::vector<std::int64_t> to_ints(const V& values) {
    return std::vector<std::int64_t>(values.begin(), values.end());
}

// The held variant index and the two cached global templates.
nb::tuple affine_templates(nb::handle object) {
    PreparedAffineScoreAvx2& prepared = native<PreparedAffineScoreAvx2>(object, "_PreparedAffineScore");
    const int index = farrar_fixed_kernel::detail::prepared_index(prepared.context);
    if (index == 255) return nb::make_tuple(index, nb::none(), nb::none());
    return std::visit(
        [&](const auto& context) {
            return nb::make_tuple(index, to_ints(context.nw_h_boundary), to_ints(context.nw_e_boundary));
        },
        prepared.context);
}

const char* road_name(farrar_fixed_kernel::detail::PreparedBatchRoad road) {
    using farrar_fixed_kernel::detail::PreparedBatchRoad;
    switch (road) {
        case PreparedBatchRoad::per_target: return "per_target";
        case PreparedBatchRoad::automatic: return "automatic";
        default: return "striped";
    }
}

// The held variant index of a batch object, the linear class's mode and the
// road its scores take.
nb::tuple batch_record(nb::handle object) {
    using namespace farrar_fixed_kernel::detail;
    const std::string name = nb::type_name(object.type()).c_str();
    if (name == "quendril._avx2._PreparedAffineScoreBatch") {
        const auto& prepared = native<PreparedAffineScoreBatchAvx2>(object, "_PreparedAffineScoreBatch");
        return nb::make_tuple(prepared_index(prepared.context), nb::none(), road_name(prepared.kept.road));
    }
    const auto& prepared = native<PreparedScoreBatchAvx2>(object, "_PreparedScoreBatch");
    return nb::make_tuple(prepared_index(prepared.context),
                          prepared.mode == PreparedBatchMode::local ? "local" : "global",
                          road_name(prepared.kept.road));
}

bool backend_runs() noexcept { return true; }
const BackendDescriptor untagged_backend{"untagged", &backend_runs, "never raised", 0, false, false, false, false};

// Under a backend that leaves the batch prepared entries out, the two batch
// class registrations add nothing to a scratch module: the names it ends up
// with.
nb::list untagged_batch_classes() {
    install_backend(untagged_backend);
    nb::module_ scratch = nb::borrow<nb::module_>(nb::module_::import_("types").attr("ModuleType")("scratch"));
    prepared::register_prepared_score_batch_class(scratch);
    prepared::register_prepared_affine_score_batch_class(scratch);
    nb::list names;
    for (nb::handle name : scratch.attr("__dict__")) {
        if (!nb::cast<std::string>(name).starts_with("__")) names.append(name);
    }
    return names;
}

}  // namespace

NB_MODULE(_prepared_probe, m) {
    m.def("copy_through_hook", &copy_through_hook);
    m.def("move_through_hook", &move_through_hook);
    m.def("cigar_record", &cigar_record);
    m.def("require_cigar_mode", &require_cigar_mode);
    m.def("affine_templates", &affine_templates);
    m.def("batch_record", &batch_record);
    m.def("untagged_batch_classes", &untagged_batch_classes);
}
