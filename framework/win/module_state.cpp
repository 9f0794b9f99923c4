#include "framework/win/app.h"

ModuleState& LibraryModuleState() {
    static ModuleState state;
    return state;
}

ModuleState*& CurrentModuleState() {
    static ModuleState* current = nullptr;
    return current;
}

ModuleStateScope::ModuleStateScope() : previous_(CurrentModuleState()) {
    CurrentModuleState() = &LibraryModuleState();
}

ModuleStateScope::~ModuleStateScope() { CurrentModuleState() = previous_; }
