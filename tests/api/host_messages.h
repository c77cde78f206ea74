// Message hooks of a test host that keep every message they are given, one
// formatted string each, in the record the callbacks' context points at.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "qd_mux_mxf.h"

struct HostMessages {
    std::vector<std::string> errors, warnings, infos;
    int progress = 0;  // progress messages

    // Callbacks whose error, warning and info hooks append here and whose
    // progress hook counts; the record must outlive the instance made with
    // them.
    qd_callbacks_t Callbacks()
    {
        qd_callbacks_t cb{};
        cb.context = this;
        cb.error_hook = OnError;
        cb.warning_hook = OnWarning;
        cb.info_hook = OnInfo;
        cb.progress_hook = OnProgress;
        return cb;
    }
    // The first error, or "" without one (for failure texts).
    std::string FirstError() const { return errors.empty() ? std::string() : errors.front(); }

private:
    static void Keep(std::vector<std::string>& into, const char* format, va_list ap)
    {
        char text[1024];
        std::vsnprintf(text, sizeof text, format, ap);
        into.emplace_back(text);
    }
    static void OnError(void* context, const char* format, ...)
    {
        va_list ap;
        va_start(ap, format);
        Keep(static_cast<HostMessages*>(context)->errors, format, ap);
        va_end(ap);
    }
    static void OnWarning(void* context, const char* format, ...)
    {
        va_list ap;
        va_start(ap, format);
        Keep(static_cast<HostMessages*>(context)->warnings, format, ap);
        va_end(ap);
    }
    static void OnInfo(void* context, const char* format, ...)
    {
        va_list ap;
        va_start(ap, format);
        Keep(static_cast<HostMessages*>(context)->infos, format, ap);
        va_end(ap);
    }
    static void OnProgress(void* context, int, const char*, ...) { ++static_cast<HostMessages*>(context)->progress; }
};
