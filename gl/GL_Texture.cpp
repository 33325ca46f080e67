// Binding and unbinding, shared by every texture kind.
#include "gl/GL_Texture.h"

namespace tavoFramework {

void GL_Texture::bind(GLenum unit)
{
    glEnable(GL_TEXTURE_2D);
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, textureId);
    boundUnit = unit;
}

void GL_Texture::unbind()
{
    glActiveTexture(boundUnit);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace tavoFramework
