#include "dureza/mavik_script.hpp"

namespace dureza {

void mavikScript::fields(engine::Fields& f) {
    core::publicAction::fields(f);
    f.add("isBlock", &mavikScript::isBlock);
}

void registerComponents() { engine::ComponentRegistry::instance().add<mavikScript>("mavikScript"); }

}  // namespace dureza
