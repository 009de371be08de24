// Loading the geometric kernel's module: only on the first query, and refused with a reason when
// the file is missing, is no module or belongs to another version.
#include "platform/nurbs/CurveKernel.h"
#include "platform/nurbs/CurveQueries.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include <unistd.h>

namespace curvekerneltest {

using nurbs::CurveKernel;
using nurbs::Spline;

namespace {

bool mapped(const char* namePart)
{
    auto visit = [](dl_phdr_info* info, size_t, void* data) {
        return std::strstr(info->dlpi_name, static_cast<const char*>(data)) ? 1 : 0;
    };
    return dl_iterate_phdr(visit, const_cast<char*>(namePart)) != 0;
}

// The file of the C++ library this program runs on: a shared object that is no kernel module.
std::string someOtherLibrary()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&std::terminate), &info) || !info.dli_fname)
        return {};
    return info.dli_fname;
}

} // namespace

TEST(CurveKernelTest, OpenCascadeIsLoadedOnlyByTheFirstQuery)
{
    if (mapped("hb_occt")) {
        // An earlier test of this process made a query (the whole program
        // run at once, not one test per process as under ctest): the check
        // runs again in a fresh process of this program, which has made none.
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        ASSERT_GT(n, 0);
        self[n] = '\0';
        const std::string command = std::string("'") + self +
                                    "' --gtest_filter=CurveKernelTest.OpenCascadeIsLoadedOnlyByTheFirstQuery >/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return;
    }
    Spline s = Spline::cubicBezier({0, 0}, {1, 2}, {3, 2}, {4, 0});
    EXPECT_GT(s.length(), 4.0);
    EXPECT_FALSE(mapped("libTKernel")) << "the program itself must not need OpenCASCADE";

    nurbs::Box box;
    ASSERT_TRUE(nurbs::CurveQueries::tightBox(s, &box));
    EXPECT_NEAR(box.max.y, 1.5, 1e-9);
    EXPECT_TRUE(mapped("hb_occt"));
    EXPECT_TRUE(mapped("libTKernel"));
}

TEST(CurveKernelTest, RefusesWhatIsNoModuleOfThisVersion)
{
    std::string text = testing::TempDir() + "curvekernel_not_a_module.so";
    std::FILE* f = std::fopen(text.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("no code here\n", f);
    std::fclose(f);

    struct Case {
        const char* label;
        std::string path;
        std::string reasonPart;
    };
    const Case cases[] = {
        {"missing file", testing::TempDir() + "curvekernel_missing.so", "curvekernel_missing.so"},
        {"not a shared object", text, "curvekernel_not_a_module.so"},
        {"a library without the entry", someOtherLibrary(), "not a curve kernel module"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_FALSE(c.path.empty());
        std::string error;
        EXPECT_EQ(CurveKernel::load(c.path, &error), nullptr);
        EXPECT_NE(error.find(c.reasonPart), std::string::npos) << error;
    }
    std::remove(text.c_str());
}

TEST(CurveKernelTest, TheBuiltModuleAnswersOnlyItsOwnVersion)
{
    std::string error;
    const CurveKernel* kernel = CurveKernel::load(HB_OCCT_MODULE, &error);
    ASSERT_NE(kernel, nullptr) << error;
    EXPECT_EQ(kernel, CurveKernel::instance());

    void* handle = dlopen(HB_OCCT_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto entry = reinterpret_cast<const CurveKernel* (*)(int)>(dlsym(handle, "hb_curve_kernel"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(CurveKernel::InterfaceVersion + 1), nullptr);
    dlclose(handle);
}

} // namespace curvekerneltest
