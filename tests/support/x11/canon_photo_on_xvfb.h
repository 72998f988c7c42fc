#pragma once

#include "fixtures.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testsupport {

// A test with a private X server of its own and the Canon photo in a fresh folder.
class CanonPhotoOnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            server_ = std::make_unique<XvfbServer>();
        } catch (const std::exception& error) {
            FAIL() << "cannot start the X server for the test: " << error.what();
        }
        canonPhoto_ = folder_.path("canon.jpg");
        fixtures::makeFixtureJpeg(canonPhoto_, fixtures::canonExif());
    }

    const std::string& display() const { return server_->display(); }

    fixtures::TempDir folder_;
    std::unique_ptr<XvfbServer> server_;
    std::string canonPhoto_;
};

} // namespace testsupport
