// The OGG Vorbis writer (libvorbisenc). In a file of its own: only programs that encode link
// libvorbis and libogg directly.

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <fstream>

#include "engine/audio.h"
#include "engine/log.h"

namespace engine {

// Samples pass through the encoder as blocks, then packets, then pages, which are written to the
// file. The input is interleaved, and a partial last frame is left out.
bool WriteOgg(const std::string& path, const std::vector<float>& pcm, int channels, int frequency,
              float quality) {
    std::ofstream out(path, std::ios::binary);
    if (!out || channels <= 0 || frequency <= 0) {
        Log::Error("WriteOgg: cannot write " + path);
        return false;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, frequency, std::clamp(quality, -0.1f, 1.0f)) != 0) {
        vorbis_info_clear(&vi);
        Log::Error("WriteOgg: the encoder does not take these settings");
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);  // a fixed serial keeps the output reproducible
    ogg_packet header, comments, codebooks;
    // A Vorbis stream must begin with these three packets in this order. The flush below ends
    // their last page, so audio data starts on a fresh one.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    auto writePage = [&] {
        out.write(reinterpret_cast<const char*>(page.header), page.header_len);
        out.write(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    while (ogg_stream_flush(&os, &page)) writePage();

    const int64_t frames = static_cast<int64_t>(pcm.size()) / channels;
    int64_t done = 0;
    bool eos = false;
    while (!eos) {
        const int chunk = 4096;
        // Reaches 0 once the input is used up: 10000 frames go in as 4096, 4096 and 1808, then a
        // final pass with 0.
        int n = static_cast<int>(std::min<int64_t>(chunk, frames - done));
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, n);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = pcm[static_cast<size_t>((done + i) * channels + c)];
            vorbis_analysis_wrote(&vd, n);
            done += n;
        } else {
            // A count of 0 tells the encoder that the input has ended, so it drains its buffers
            // and marks the last packet.
            vorbis_analysis_wrote(&vd, 0);
        }
        // Blocks must be drained after each submission; one chunk can yield none or several.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                // pageout hands over a page only when enough data has gathered or the stream ends,
                // so packets may wait here across chunks.
                while (!eos && ogg_stream_pageout(&os, &page)) {
                    writePage();
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        if (n <= 0 && !eos) {
            // Everything is in; flush what is left.
            while (ogg_stream_flush(&os, &page)) writePage();
            eos = true;
        }
    }
    // The block and DSP state refer to vi, so vi is cleared last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    if (!out) {
        Log::Error("WriteOgg: writing " + path + " failed");
        return false;
    }
    return true;
}

}  // namespace engine
