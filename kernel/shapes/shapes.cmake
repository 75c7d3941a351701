# Drawing context and shapes, between the scene objects and the boxes: a module kaxShapes linking
# kaxObjects once its first source arrives. Bitmaps and the texture table stay in objects/, where the
# serializer and the materials that register textures can reach them.
