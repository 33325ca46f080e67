// Posing and drawing of keyframe-animated scenes, and the GL buffers of their meshes.
#include "layers/Scene.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>

namespace tavoFramework {

namespace {

// Used by nodeMatrix to turn the key rotations, stored in degrees, into radians.
constexpr float degreesToRadians = 0.017453292f;
constexpr float fieldOfViewPi = 3.1415f;  // the fields of view are converted with this value of pi

// Below this transparency a mesh counts as opaque; from the second value on it is translucent.
// Meshes with an RGB first texture in between are drawn in neither pass.
constexpr float opaqueTransparency = 0.00001f;
constexpr float translucentTransparency = 0.0001f;

// Linear blend: weight 0 gives `from`, 1 gives `to`, and other weights extrapolate; for example,
// mix(2, 6, 0.25) = 3.
float mix(float from, float to, float weight)
{
    return from + (to - from) * weight;
}

// Blends `count` floats element by element; `out` must hold `count` floats.
void mixArray(const float* from, const float* to, float weight, float* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = mix(from[i], to[i], weight);
}

float distance3(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Show time to animation frames; keys indexed by frame ignore times before 0.
float frameOfTime(float time)
{
    return std::max(time * sceneFramesPerSecond, 0.0f);
}

GLenum firstTextureFormat(const Scene_Node& node)
{
    return node.meshBuffers->textures[0]->format;
}

// Whether a mesh node takes part in `pass`.
bool passAccepts(const Scene_Node& node, Scene_Pass pass)
{
    // Transparency 0 with an RGBA texture goes to the translucent pass only; transparency 0.5 with
    // RGB also goes there. A first texture in any format other than RGB or RGBA at transparency 0
    // is drawn in neither pass.
    const float transparency = node.material->transparency;
    if (pass == SCENE_PASS_OPAQUE)
        return transparency < opaqueTransparency && firstTextureFormat(node) == GL_RGB;
    return transparency >= translucentTransparency || firstTextureFormat(node) == GL_RGBA;
}

// Binds a mesh texture on its unit, or no texture on that unit when the mesh has none there. The
// unit is made active first: binding none on whichever unit is active would take a mesh's first
// texture off unit 0 whenever it lacks a second one.
void bindMeshTexture(GL_Texture* texture, GLenum unit)
{
    if (texture) {
        texture->bind(unit);
    } else {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

GLuint programOf(const Scene_DrawSettings& settings)
{
    // Program 0 is what glUseProgram takes for the fixed-function pipeline.
    return settings.shader ? settings.shader->program : 0;
}

// The fixed-function pipeline (no program) has no uniforms to receive the value.
void setSceneUniform(const Scene_DrawSettings& settings, GLint location, float value)
{
    if (programOf(settings) != 0)
        glUniform1f(location, value);
}

// Draws from buffer objects indexed by the SCENE_BUFFER_* slots; the null pointers are offsets
// into the bound buffers.
void drawBufferSet(const GLuint* buffers, GLsizei indexCount)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffers[SCENE_BUFFER_POSITIONS]);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[SCENE_BUFFER_NORMALS]);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[SCENE_BUFFER_TEXCOORDS]);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[SCENE_BUFFER_INDICES]);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    // Both bindings must be cleared here: the morphed path passes client-memory pointers, which GL
    // would otherwise read as offsets into whatever buffer is still bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Textures, uniforms, material and geometry of a visible mesh node.
void drawMesh(const Scene_Node& node, bool morphing, float frame, Scene_Pass pass, const Scene_DrawSettings& settings)
{
    const Scene_MeshBuffers& mesh = *node.meshBuffers;
    const Scene_Material& material = *node.material;
    const float opacity = 1.0f - material.transparency;

    bindMeshTexture(mesh.textures[0], GL_TEXTURE0);
    bindMeshTexture(mesh.textures[1], GL_TEXTURE1);
    bindMeshTexture(mesh.textures[2], GL_TEXTURE2);
    // The uniform is 0 when the mesh has a third texture and 1 when it lacks one.
    setSceneUniform(settings, settings.thirdTextureUniform, mesh.textures[2] ? 0.0f : 1.0f);
    // GL_BLEND stays on for every later mesh of the pass; drawScene turns it off after the
    // translucent pass.
    if (pass == SCENE_PASS_TRANSLUCENT) {
        if (settings.blendingAllowed)
            glEnable(GL_BLEND);
        // A mesh whose first texture is RGBA gets opacity 1 here; any other gets the material's
        // opacity.
        setSceneUniform(settings, settings.opacityUniform, firstTextureFormat(node) == GL_RGBA ? 1.0f : opacity);
    }
    // The unbinding or binding of units 1 and 2 may have left another unit active; later texture
    // calls must act on unit 0.
    glActiveTexture(GL_TEXTURE0);

    const float ambientDiffuse[4] = {material.diffuse[0], material.diffuse[1], material.diffuse[2], opacity};
    const float specular[4] = {material.specular[0], material.specular[1], material.specular[2], opacity};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambientDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, ambientDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    // Shininess 0 maps to exponent 64, shininess 1 to 12, and 0.5 to (0.5 * 52) + 12 = 38.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, (1.0f - material.shininess) * 52.0f + 12.0f);

    const GLsizei indexCount = static_cast<GLsizei>(node.indexCount);
    // With frame taken as time x frames per second, as morphNode computes it, the cases line up:
    // no morph uses morph frame 0, a frame past the last morph frame uses the buffers of the last
    // one, and anything between draws the arrays morphNode just mixed.
    if (!morphing) {
        drawBufferSet(mesh.firstBuffers, indexCount);
    } else if (frame > node.morphFrames[node.morphFrameCount - 1]) {
        drawBufferSet(mesh.secondBuffers, indexCount);
    } else {
        glVertexPointer(3, GL_FLOAT, 0, mesh.morphedPositions);
        glNormalPointer(GL_FLOAT, 0, mesh.morphedNormals);
        glTexCoordPointer(2, GL_FLOAT, 0, mesh.morphedTexCoords);
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, node.indices);
    }
}

void setLight(GLenum light, const Scene_LightKey& key, const Scene_DrawSettings& settings)
{
    // w = 1 makes each light positional; GL transforms the position by the modelview in force,
    // which drawScene has set to the camera alone.
    const float position[4] = {key.position[0], key.position[1], key.position[2], 1.0f};
    const float diffuse[4] = {key.colour[0], key.colour[1], key.colour[2], settings.lightDiffuseAlphaScale * key.intensity};
    const float specular[4] = {0.0f, 0.0f, 0.0f, settings.lightSpecularAlpha};
    glLightfv(light, GL_POSITION, position);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, specular);
}

// One buffer object holding `bytes` bytes of `data`.
GLuint makeBuffer(GLenum target, const void* data, std::size_t bytes)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    // The buffer is left bound to `target`; createMeshBuffers unbinds afterwards.
    return buffer;
}

void makeBufferSet(const Scene_Node& node, std::uint32_t morphFrame, GLuint* buffers)
{
    const std::size_t vertices = node.vertexCount;
    // Morph frames lie one after another with vertexCount vertices each: for 100 vertices, morph
    // frame 2 starts 600 floats into the positions and normals and 400 into the texture
    // coordinates.
    const std::size_t first = morphFrame * vertices;
    buffers[SCENE_BUFFER_POSITIONS] = makeBuffer(GL_ARRAY_BUFFER, node.morphPositions + first * 3, vertices * 3 * sizeof(float));
    buffers[SCENE_BUFFER_NORMALS] = makeBuffer(GL_ARRAY_BUFFER, node.morphNormals + first * 3, vertices * 3 * sizeof(float));
    buffers[SCENE_BUFFER_TEXCOORDS] = makeBuffer(GL_ARRAY_BUFFER, node.morphTexCoords + first * 2, vertices * 2 * sizeof(float));
    // The indices are shared by all morph frames, but each set gets its own copy in its own
    // buffer.
    buffers[SCENE_BUFFER_INDICES] = makeBuffer(GL_ELEMENT_ARRAY_BUFFER, node.indices, node.indexCount * sizeof(std::uint32_t));
}

}  // namespace

Scene_CameraKey poseCamera(const Scene& scene, float time)
{
    assert(scene.cameraKeyCount > 0 && "a scene needs at least one camera key");
    const float f = frameOfTime(time);
    const std::uint32_t last = scene.cameraKeyCount - 1;
    // Keys are one per frame. Past the last key, or for a NaN frame, the last key is returned
    // unblended.
    if (!(f < static_cast<float>(last)))
        return scene.cameraKeys[last];

    const std::uint32_t i = static_cast<std::uint32_t>(f);
    const Scene_CameraKey& from = scene.cameraKeys[i];
    const Scene_CameraKey& to = scene.cameraKeys[i + 1];
    // Keys at least sceneCameraCutDistance apart count as a cut: the camera jumps to the later key
    // instead of gliding through the gap.
    if (!(distance3(from.position, to.position) < sceneCameraCutDistance))
        return to;

    // For example, f = 2.25 blends key 2 into key 3 with weight 0.25.
    const float weight = f - static_cast<float>(i);
    Scene_CameraKey key;
    key.reserved = mix(from.reserved, to.reserved, weight);
    mixArray(from.position, to.position, weight, key.position, 3);
    mixArray(from.direction, to.direction, weight, key.direction, 3);
    mixArray(from.up, to.up, weight, key.up, 3);
    key.fovH = mix(from.fovH, to.fovH, weight);
    key.fovV = mix(from.fovV, to.fovV, weight);
    key.nearDistance = mix(from.nearDistance, to.nearDistance, weight);
    key.farDistance = mix(from.farDistance, to.farDistance, weight);
    // Blending two unit vectors shortens the result, so up is renormalised; a zero-length up is
    // left as it is.
    const float upLength = std::sqrt(key.up[0] * key.up[0] + key.up[1] * key.up[1] + key.up[2] * key.up[2]);
    if (upLength > 0.0f) {
        for (float& component : key.up)
            component /= upLength;
    }
    return key;
}

Scene_LightKey poseLight(const Scene& scene, int light, float time)
{
    const std::uint32_t count = scene.lightKeyCounts[light];
    assert(count > 0 && "posing a light without keys");
    const Scene_LightKey* keys = scene.lightKeys[light];
    const float f = frameOfTime(time);
    const std::uint32_t last = count - 1;
    // At or past the last key, i and j both equal last. The weight may then exceed 1, but mixing a
    // key with itself returns it exactly. For example, with 4 keys and f = 5.5, i = j = 3.
    const std::uint32_t i = f < static_cast<float>(last) ? static_cast<std::uint32_t>(f) : last;
    const std::uint32_t j = std::min(i + 1, last);
    const float weight = f - static_cast<float>(i);

    // Fields that are not blended come from key i.
    Scene_LightKey key = keys[i];
    mixArray(keys[i].position, keys[j].position, weight, key.position, 3);
    mixArray(keys[i].colour, keys[j].colour, weight, key.colour, 3);
    key.intensity = mix(keys[i].intensity, keys[j].intensity, weight);
    return key;
}

Scene_NodeKey poseNode(const Scene_Node& node, float time)
{
    assert(node.keyCount > 0 && "posing a node without keys");
    // Unlike the camera and lights, the frame is not clamped at 0; times before the first key get
    // that key as it is.
    const float f = time * sceneFramesPerSecond;
    const Scene_NodeKey* begin = node.keys;
    const Scene_NodeKey* end = begin + node.keyCount;
    // upper_bound needs keys in ascending frame order. It steps past keys with equal frames, so
    // `after` always lies strictly later than b and the division below cannot be by zero.
    const Scene_NodeKey* after = std::upper_bound(begin, end, f,
                                                  [](float frame, const Scene_NodeKey& key) { return frame < key.frame; });
    const Scene_NodeKey* b = after == begin ? begin : after - 1;

    Scene_NodeKey pose = *b;
    pose.frame = f;
    if (after != begin && after != end) {
        // Keys at frames 0 and 10 with f = 4 give weight 0.4. An f equal to a key's frame lands on
        // that key with weight 0, and visibility follows the earlier key.
        const float weight = (f - b->frame) / (after->frame - b->frame);
        mixArray(b->translation, after->translation, weight, pose.translation, 3);
        mixArray(b->pivot, after->pivot, weight, pose.pivot, 3);
        mixArray(b->rotation, after->rotation, weight, pose.rotation, 3);
    }
    return pose;
}

bool morphNode(const Scene_Node& node, float time)
{
    const float f = time * sceneFramesPerSecond;
    // False means the mesh is drawn from morph frame 0: there are fewer than two morph frames, or
    // f is at or before the first one.
    if (node.morphFrameCount < 2 || !(f > node.morphFrames[0]))
        return false;
    const float* frames = node.morphFrames;
    const float* lastFrame = frames + node.morphFrameCount - 1;
    if (f > *lastFrame)
        return true;

    // f lies in (frame q, frame r]: the mesh glides from morph frame q to morph frame r.
    const std::size_t r = static_cast<std::size_t>(std::lower_bound(frames, lastFrame, f) - frames);
    const std::size_t q = r - 1;
    const float weight = (f - frames[q]) / (frames[r] - frames[q]);
    const std::size_t vertices = node.vertexCount;
    // The mixed arrays live in the shared mesh buffers, which drawMesh reads, so a node must be
    // morphed before it is drawn.
    Scene_MeshBuffers& mesh = *node.meshBuffers;
    mixArray(node.morphPositions + q * vertices * 3, node.morphPositions + r * vertices * 3, weight, mesh.morphedPositions, vertices * 3);
    mixArray(node.morphTexCoords + q * vertices * 2, node.morphTexCoords + r * vertices * 2, weight, mesh.morphedTexCoords, vertices * 2);
    mixArray(node.morphNormals + q * vertices * 3, node.morphNormals + r * vertices * 3, weight, mesh.morphedNormals, vertices * 3);
    return true;
}

void nodeMatrix(const Scene_NodeKey& pose, float matrix[16])
{
    // rotation[0] is taken as the angle about y and rotation[1] as the angle about x.
    const float y = pose.rotation[0] * degreesToRadians;
    const float x = pose.rotation[1] * degreesToRadians;
    const float z = pose.rotation[2] * degreesToRadians;
    const float cx = std::cos(x), sx = std::sin(x);
    const float cy = std::cos(y), sy = std::sin(y);
    const float cz = std::cos(z), sz = std::sin(z);

    // Rz * Ry * Rx, row by row.
    const float r[3][3] = {
        {cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
        {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
        {-sy, cy * sx, cy * cx},
    };
    // Translation of T(translation) * T(pivot) * R * T(-pivot): translation + pivot - R * pivot.
    const float* p = pose.pivot;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            matrix[column * 4 + row] = r[row][column];
        // This keeps the pivot fixed. With pivot (1, 0, 0), 90 degrees about z and no translation,
        // R x pivot = (0, 1, 0), so the translation is (1, -1, 0), which maps the pivot back to
        // itself.
        matrix[12 + row] = pose.translation[row] + p[row] - (r[row][0] * p[0] + r[row][1] * p[1] + r[row][2] * p[2]);
        matrix[row * 4 + 3] = 0.0f;
    }
    matrix[15] = 1.0f;
}

void drawScene(Scene* scene, float time, const Scene_DrawSettings& settings)
{
    const Scene_CameraKey camera = poseCamera(*scene, time);
    // A 90-degree view gives a half angle of about 0.785 radians; its tangent of about 1 sets the
    // frustum sides near plus and minus n.
    const float h = camera.fovH * fieldOfViewPi / 180.0f;
    const float v = camera.fovV * fieldOfViewPi / 180.0f;
    const float n = camera.nearDistance;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(n * std::tan(-h / 2), n * std::tan(h / 2), n * std::tan(-v / 2), n * std::tan(v / 2), n, camera.farDistance);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(camera.position[0], camera.position[1], camera.position[2],
              camera.position[0] + camera.direction[0], camera.position[1] + camera.direction[1],
              camera.position[2] + camera.direction[2], camera.up[0], camera.up[1], camera.up[2]);
    // drawScene pops this on exit, so the modelview is left at the camera transform.
    glPushMatrix();

    // Only lights 0 and 1 are posed; a light without keys keeps whatever GL state it had.
    for (int light = 0; light < 2; ++light) {
        if (scene->lightKeyCounts[light] > 0)
            setLight(GL_LIGHT0 + light, poseLight(*scene, light, time), settings);
    }

    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glUseProgram(programOf(settings));
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);

    // Both passes walk the whole tree; the translucent blend and alpha settings are set only after
    // the opaque pass, and blending itself is switched on per mesh.
    drawNode(scene->root, time, SCENE_PASS_OPAQUE, settings);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glAlphaFunc(GL_GREATER, settings.alphaReference);
    drawNode(scene->root, time, SCENE_PASS_TRANSLUCENT, settings);

    glDisable(GL_BLEND);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glUseProgram(0);
    // Unit 0 is cleared last, so it ends as the active unit.
    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE2, GL_TEXTURE0}) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glDisable(GL_DEPTH_TEST);
    glPopMatrix();
}

void drawNode(Scene_Node* node, float time, Scene_Pass pass, const Scene_DrawSettings& settings)
{
    if (!node)
        return;
    bool visible = true;
    bool drawChildren = true;
    bool morphing = false;
    // Every level pushes one matrix, so the tree depth plus the push in drawScene must fit the
    // modelview stack.
    glPushMatrix();

    // A node without keys stays visible, keeps its parent's transform and does not morph.
    if (node->keyCount > 0) {
        const Scene_NodeKey pose = poseNode(*node, time);
        visible = drawChildren = pose.visible != 0;
        // drawScene calls drawNode once per pass, so the morph is computed twice a frame for the
        // same time.
        morphing = morphNode(*node, time);
        float matrix[16];
        nodeMatrix(pose, matrix);
        glMultMatrixf(matrix);
    }

    if (node->vertexCount > 0) {
        assert(node->material && node->meshBuffers && node->meshBuffers->textures[0] &&
               "a node with vertices needs a material, mesh buffers and a first texture");
        // The pass filter hides only this node's mesh; its children are still visited.
        if (visible)
            visible = passAccepts(*node, pass);
        if (visible && node->indexCount > 0)
            drawMesh(*node, morphing, time * sceneFramesPerSecond, pass, settings);
    }

    if (drawChildren) {
        for (std::uint32_t i = 0; i < node->childCount; ++i)
            drawNode(node->children[i], time, pass, settings);
    }
    glPopMatrix();
}

void createMeshBuffers(Scene_Node* node)
{
    assert(node->vertexCount > 0 && node->morphFrameCount > 0 && node->meshBuffers &&
           "buffers are made for nodes with vertices, at least one morph frame and mesh buffers");
    // The first set holds morph frame 0 and the second the last morph frame; with a single morph
    // frame both hold the same data.
    makeBufferSet(*node, 0, node->meshBuffers->firstBuffers);
    makeBufferSet(*node, node->morphFrameCount - 1, node->meshBuffers->secondBuffers);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void releaseMeshBuffers(Scene_MeshBuffers* buffers)
{
    // Each set holds 4 names. GL ignores zero names in glDeleteBuffers, so after the zeroing below
    // a repeated release deletes nothing.
    glDeleteBuffers(4, buffers->firstBuffers);
    glDeleteBuffers(4, buffers->secondBuffers);
    std::fill(buffers->firstBuffers, buffers->firstBuffers + 4, 0u);
    std::fill(buffers->secondBuffers, buffers->secondBuffers + 4, 0u);
}

}  // namespace tavoFramework
