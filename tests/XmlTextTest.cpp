#include <gtest/gtest.h>

#include <pthread.h>
#include <tinyxml.h>

#include "HostileXml.h"
#include "base/XmlText.h"

// How deep the parser nests the text, following each element's last child
// element (the hostile forms nest along that chain). Not recursive: it runs on
// the small stack too.
static int ParsedDepth(const TiXmlNode* node)
{
    int depth = 0;
    for (;;) {
        const TiXmlElement* last = nullptr;
        for (const TiXmlElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement())
            last = child;
        if (!last)
            return depth;
        node = last;
        depth++;
    }
}

TEST(XmlText, EveryHostileFormIsRefusedPastTheLimitWhateverItsDepthLooksLike)
{
    for (int depth : {kXmlMaxNesting, 100000})
        for (const HostileXml& hostile : HostileXmlTexts("<r", depth))
            EXPECT_FALSE(XmlNestingWithin(hostile.text, kXmlMaxNesting)) << hostile.form << " " << depth;
}

TEST(XmlText, TheBoundIsTheCountOfOpeningBrackets)
{
    const std::string flat = "<?xml version=\"1.0\"?><!-- a comment --><atlas>";
    struct Case {
        std::string text;
        int limit;
        bool within;
    } cases[] = {
        {"", 0, true},
        {"no tags at all > \" '", 0, true},
        {flat + "</atlas>", 4, true},
        {flat + "</atlas>", 3, false},
        {std::string(kXmlMaxNesting, '<'), kXmlMaxNesting, true},
        {std::string(kXmlMaxNesting + 1, '<'), kXmlMaxNesting, false},
        // Past a zero byte the parser stops, but the count goes on.
        {std::string("<a/>\0<<", 7), 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlNestingWithin(c.text, c.limit), c.within) << c.text.substr(0, 60) << " limit " << c.limit;
}

struct ParseJob {
    std::string text;
    int depth = 0;
};

static void* ParseOnThread(void* argument)
{
    ParseJob* job = (ParseJob*)argument;
    TiXmlDocument document;
    document.Parse(job->text.c_str());
    job->depth = ParsedDepth(&document);
    return nullptr;
}

// What the guard lets through, nested as deep as it can be, parses on a small
// thread stack, and the parser nests it just as deep as the forms say.
TEST(XmlText, TheDeepestAcceptedTextsParseOnAOneMegabyteStack)
{
    const size_t kStackBytes = 1 << 20;
    for (const HostileXml& hostile : HostileXmlTexts("<r", kXmlMaxNesting - 4)) {
        ParseJob job;
        job.text = hostile.text;
        ASSERT_TRUE(XmlNestingWithin(job.text, kXmlMaxNesting)) << hostile.form;
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, kStackBytes);
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attributes, ParseOnThread, &job), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
        EXPECT_GE(job.depth, kXmlMaxNesting - 4) << hostile.form;
    }
}
