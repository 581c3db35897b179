// Passes the quad through the fixed-function transform; its texture coordinate carries the
// point c of the complex plane.
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    gl_TexCoord[0] = gl_MultiTexCoord0;
}
